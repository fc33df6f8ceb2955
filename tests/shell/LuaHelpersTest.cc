// The Lua-side helpers through a real VM: the message broadcaster joined from Lua (delegate types,
// conversions, removal, unknown names), delegates bound to registered methods, run-time typed
// collections, the engine facilities of LuaUtils, animator clips, scroll events and IsNull.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/ScrollRect.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/HotInterface.h"
#include "kestrel/shell/ScrollEventForLua.h"
#include "kestrel/shell/ShellTypes.h"
#include "support/ErrorOf.h"
#include "support/ShellTest.h"

namespace
{

using Platform::Messenger;

// Google Test builds a new fixture object for each test, so the VM held in env starts with fresh
// Lua globals every time. SetUp fills it with the engine and shell types; tests then pass C++
// objects in with SetGlobal and read results back as text.
class LuaHelpersTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Both registrations have to come before the chunk below, because it reads the CS tables
        // at once and keeps what it finds there. The four short names are Lua globals, so later
        // chunks in the same VM see them too.
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        RegisterShellTypes(lua);
        env.DoString("S = CS.System LM = CS.LuaMessenger LH = CS.LuaHelper LU = CS.KTOV_Lumen.Slot.LuaUtils");
    }

    // The text must contain a return, since at(0) throws on an empty result list. Callers wrap nil
    // and booleans in tostring so that the first result can be compared as text.
    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }
    // The Lua error message of text.
    std::string ErrorOf(const std::string& text)
    {
        // The qualified name is needed: inside the class a plain ErrorOf would find this member
        // and not the template in KestrelTest.
        return KestrelTest::ErrorOf<Script::LuaException>([&] { env.DoString(text); });
    }

    // Outlives the locals of a test body, so a stack object handed to Lua there, such as a texture
    // or a clip, is gone before the VM is.
    Script::LuaEnv env;
};

// The listener's declared parameter types decide the conversion, not the type the value has in
// Lua. The same cast is then called directly through CastType.
TEST_F(LuaHelpersTest, BroadcastConvertsEachValueForTheListenersType)
{
    std::vector<int> heard;
    // The lambda captures by reference and the values are checked right after the Lua call, which
    // relies on Broadcast calling its listeners before it returns.
    Messenger::AddListener<int>("Count",
                                Messenger::Callback<int>::FromCallable([&](int v) { heard.push_back(v); }));
    std::vector<std::string> texts;
    Messenger::AddListener<std::string, float>(
        "Pair", Messenger::Callback<std::string, float>::FromCallable(
                    [&](std::string s, float f) { texts.push_back(s + "/" + std::to_string(f)); }));

    // Floating values round half to even; integer text parses.
    env.DoString(
        "LM.Broadcast('Count', 3.0) LM.Broadcast('Count', 2.5) LM.Broadcast('Count', 3.5) "
        "LM.Broadcast('Count', '12') LM.Broadcast('Count', true)");
    // 2.5 and 3.5 together pin the rounding: half to even gives 2 and 4, while truncation would
    // give 2 and 3 and rounding half up 3 and 4. The text '12' is parsed and true counts as 1.
    EXPECT_EQ(heard, (std::vector<int>{3, 2, 4, 12, 1}));
    env.DoString("LM.Broadcast('Pair', 7, '0.5')");
    // The Lua integer 7 arrives as the text "7", and '0.5' is parsed to a float, which
    // std::to_string prints with six decimals.
    EXPECT_EQ(texts, std::vector<std::string>{"7/0.500000"});
    // No conversion so far may have logged, so the list compared below holds just the line from
    // the failing Int16 cast.
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
    // CastType itself: a value that does not convert comes back unchanged, with the log line.
    EXPECT_EQ(Eval("return LM.CastType(S.Int32, -2.5) .. ' ' .. LM.CastType(S.String, 12) .. ' ' .. "
                   "tostring(LM.CastType(S.Boolean, 'TRUE')) .. ' ' .. LM.CastType(S.Int16, 'x')"),
              "-2 12 true x");
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{
                  "Input string was not in a correct format. : Unknow cast type : System.Int16, "
                  "valueObj type : System.String"});
}

// A value that cannot be cast logs two errors, first the cast and then the broadcast. A wrong
// number of values is not cast and logs only the second. In each case Lua gets an error and the
// listener is not called.
TEST_F(LuaHelpersTest, BroadcastThatDoesNotConvertLogsAndFailsInLua)
{
    int calls = 0;
    Messenger::AddListener<int>("Count", Messenger::Callback<int>::FromCallable([&](int) { ++calls; }));
    struct Case
    {
        const char* call;
        // Null where no cast line is expected; this also lowers the expected number of errors from
        // two to one.
        const char* castLine;
        // Only a part of the message, searched for anywhere in the last error.
        const char* broadcastLine;
    };
    const Case cases[] = {
        {"LM.Broadcast('Count', 'abc')",
         "Input string was not in a correct format. : Unknow cast type : System.Int32, valueObj type : "
         "System.String",
         ":arg1 = abc, typeof(arg1) = System.String"},
        // Out of range is an overflow, never a wrapped value.
        {"LM.Broadcast('Count', 3e10)",
         "Value was either too large or too small for an Int32. : Unknow cast type : System.Int32, valueObj "
         "type : "
         "System.Double",
         ":arg1 = 30000000000, typeof(arg1) = System.Double"},
        // More values than the listeners take: passed unchanged, the call fails.
        {"LM.Broadcast('Count', 1, 2)", nullptr,
         ":arg1 = 1, typeof(arg1) = System.Int64, arg2 = 2, typeof(arg2) = System.Int64"},
    };
    for (const Case& c : cases)
    {
        // Without this the lines of the earlier cases would add to the count checked below.
        ClearLog();
        // This runs the call, so the log has to be read after it.
        EXPECT_NE(ErrorOf(c.call).find("Cannot broadcast for message 'Count'"), std::string::npos) << c.call;
        std::vector<std::string> errors = Messages(Engine::LogType::Error);
        // Fatal on a mismatch, because errors[0] and errors.back() below need those entries to
        // exist.
        ASSERT_EQ(errors.size(), c.castLine != nullptr ? 2u : 1u) << c.call;
        if (c.castLine != nullptr)
        {
            EXPECT_EQ(errors[0], c.castLine);
        }
        EXPECT_NE(errors.back().find(c.broadcastLine), std::string::npos) << errors.back();
    }
    // Checked once after the loop: none of the failing broadcasts reached the listener, not even
    // with its first value.
    EXPECT_EQ(calls, 0);
}

// The name is first mapped to a delegate type, which CreateDelegate looks up to wrap the function.
// Removal compares the wrapped Lua function, not the delegate object, so a fresh delegate from
// onHit can remove an older one.
TEST_F(LuaHelpersTest, LuaListenersJoinTheBroadcasterAndAreRemovedByIdentity)
{
    // The list and onHit are globals because later chunks use them again; d is local and is not
    // needed for the removal. Adding onHit twice makes two subscriptions, not one.
    env.DoString(R"(
        heard = {}
        LM.MessageNameTypeMap:Add('Hit', LH.MakeGenericCallbackType(S.Int32))
        function onHit(n) heard[#heard + 1] = n end
        local d = LM.CreateDelegate('Hit', onHit)
        LM.AddListener('Hit', d)
        LM.AddListener('Hit', LM.CreateDelegate('Hit', onHit))
    )");
    // Sent from C++ with the exact type, so this checks that Lua functions share the broadcaster
    // with C++ listeners.
    Messenger::Broadcast<int>("Hit", 5);
    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "5,5");
    // A delegate made anew from the same function removes one of the two.
    env.DoString("LM.RemoveListener('Hit', LM.CreateDelegate('Hit', onHit)) LM.Broadcast('Hit', 6.0)");
    // One subscription is left, so 6 appears once. It prints as 6 and not 6.0 because the value
    // was converted to Int32 on the way.
    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "5,5,6");
    // A handler never added changes nothing.
    env.DoString("LM.RemoveListener('Hit', LM.CreateDelegate('Hit', function() end)) LM.Broadcast('Hit', 7)");
    // Each evaluation of function() end makes a distinct function, so it matches no subscription
    // and the remaining onHit still receives 7.
    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "5,5,6,7");
    env.DoString("LM.RemoveListener('Hit', LM.CreateDelegate('Hit', onHit))");
    // Removing the second and last subscription leaves the name without listeners.
    EXPECT_FALSE(Messenger::HasListeners("Hit"));
    // A C++ listener of another signature is refused on the name Lua typed.
    env.DoString("LM.AddListener('Hit', LM.CreateDelegate('Hit', onHit))");
    EXPECT_THROW(Messenger::AddListener<std::string>(
                     "Hit", Messenger::Callback<std::string>::FromCallable([](std::string) {})),
                 Messenger::SignatureError);
}

// Two kinds of unknown name: broadcasting to one without listeners is silent, while making a
// delegate for one without a mapped type logs an error and returns nil instead of raising a Lua
// error.
TEST_F(LuaHelpersTest, UnknownNamesAndUnregisteredTypes)
{
    // With no listener there is no type to convert to, so mixed values are accepted as they are.
    EXPECT_NO_THROW(env.DoString("LM.Broadcast('Nobody', 1, 'a', true)"));
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
    EXPECT_EQ(Eval("return tostring(LM.CreateDelegate('Unset', function() end))"), "nil");
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{"You should register eventType : Unset first!"});
}

// The number after the backtick is the count of type arguments. Types may be given one by one or
// in a single Lua table.
TEST_F(LuaHelpersTest, DelegateTypesByFamilyAndArity)
{
    EXPECT_EQ(Eval("return LH.MakeGenericActionType().Name"), "System.Action");
    EXPECT_EQ(Eval("return LH.MakeGenericActionType(S.Int32, S.String, S.Single, S.Boolean).Name"),
              "System.Action`4[System.Int32,System.String,System.Single,System.Boolean]");
    EXPECT_EQ(Eval("return LH.MakeGenericCallbackType({S.Int32, CS.Engine.GameObject, S.Double}).Name"),
              "Callback`3[System.Int32,Engine.GameObject,System.Double]");
    // Three arguments are refused here although none and four are accepted above, so the supported
    // counts are not simply a range up to a maximum.
    EXPECT_NE(ErrorOf("LH.MakeGenericActionType(S.Int32, S.Int32, S.Int32)").find("arity"),
              std::string::npos);
    // For callbacks it is four that is refused, while three works.
    EXPECT_NE(ErrorOf("LH.MakeGenericCallbackType(S.Int32, S.Int32, S.Int32, S.Int32)").find("arity"),
              std::string::npos);
}

// The first argument is either an object, whose instance method is bound, or a class, whose static
// function is bound. The types that follow choose the overload and convert the arguments at
// Invoke.
TEST_F(LuaHelpersTest, DelegatesBindRegisteredMethodsFoundByName)
{
    Engine::GameObject* go = Engine::GameObject::Create("Target");
    env.SetGlobal("go", go);
    env.DoString("local d = LH.CreateActionDelegate(go, 'SetActive', S.Boolean) d:Invoke(false)");
    EXPECT_FALSE(go->activeSelf());
    // A static function is found on the class; its arguments convert by the delegate's types.
    auto* rt = Engine::GameObject::Create("Rect")->AddComponent<Engine::RectTransform>();
    env.SetGlobal("rt", rt);
    env.DoString("LH.CreateActionDelegate(LU, 'SetWidth', CS.Engine.RectTransform, S.Single):Invoke(rt, 50)");
    // The rect has no parent to stretch against, so the size delta equals the width passed in, and
    // the Lua integer 50 was converted to a float.
    EXPECT_EQ(rt->sizeDelta().x, 50);
    // Only registered members are reachable: GameObject.Find exists in C++ but is not bound.
    EXPECT_NE(ErrorOf("LH.CreateActionDelegate(CS.Engine.GameObject, 'Find', S.String)").find("Cannot bind"),
              std::string::npos);
    EXPECT_NE(ErrorOf("LH.CreateActionDelegate(go, 'NoSuchMethod', S.Int32)").find("Cannot bind"),
              std::string::npos);
    // Without parameter types the name alone does not settle which SetParent is meant, which is
    // reported differently from a name that is not found.
    EXPECT_NE(ErrorOf("LH.CreateActionDelegate(go.transform, 'SetParent')").find("Ambiguous match"),
              std::string::npos);
    // The name exists but takes one Boolean, so a request for two integers finds nothing to bind.
    EXPECT_NE(ErrorOf("LH.CreateActionDelegate(go, 'SetActive', S.Int32, S.Int32)").find("Cannot bind"),
              std::string::npos);
}

TEST_F(LuaHelpersTest, CollectionsCheckTheirItemTypes)
{
    // The array has length 3, a default 0 at index 0 and 7 at index 2, giving "307". Inserting at
    // 0 puts 'w' before 'x', so the list gives count 2, "w" and index 1. set_Item replaces the
    // value of 'k', so the dictionary still has one entry, 2.5, and no 'z'.
    EXPECT_EQ(Eval(R"(
        local a = LH.CreateArrayInstance(S.Int32, 3)
        a:SetValue(7, 2)
        local l = LH.CreateListInstance(S.String)
        l:Add('x') l:Insert(0, 'w')
        local d = LH.CreateDictionaryInstance(S.String, S.Double)
        d:Add('k', 1.5) d:set_Item('k', 2.5)
        return a.Length .. a:GetValue(0) .. a:GetValue(2) .. ' ' .. l.Count .. l:get_Item(0) .. l:IndexOf('x') ..
            ' ' .. d.Count .. d:get_Item('k') .. tostring(d:ContainsKey('z'))
    )"),
              "307 2w1 12.5false");
    EXPECT_NE(ErrorOf("LH.CreateListInstance(S.Int32):Add('text')").find("not of type 'System.Int32'"),
              std::string::npos);
    // For length 1 the index 1 is the first one past the end.
    EXPECT_NE(ErrorOf("LH.CreateArrayInstance(S.Int32, 1):GetValue(1)").find("out of range"),
              std::string::npos);
    // Add refuses a key that is present, unlike set_Item above, which overwrites it.
    EXPECT_NE(ErrorOf("local d = LH.CreateDictionaryInstance(S.Int32, S.Int32) d:Add(1, 1) d:Add(1, 2)")
                  .find("same key"),
              std::string::npos);
    // The item type does not show in this name, unlike the names of the delegate types.
    EXPECT_EQ(Eval("return LH.MakeGenericListType(S.Int32).Name"), "KTOV_Lumen.Slot.ScriptList");
}

TEST_F(LuaHelpersTest, LuaUtilsTable)
{
    // The code point lies outside the basic plane and becomes four UTF-8 bytes.
    EXPECT_EQ(Eval("return LU.ConvertFromUtf32(0x1F600)"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Eval("return LU.ConvertFromUtf32(0x41) .. LU.ConvertFromUtf32(0xE9)"), "A\xC3\xA9");
    // Both ends of the surrogate range, the first value above 0x10FFFF, and a negative one.
    for (const char* bad : {"0xD800", "0xDFFF", "0x110000", "-1"})
    {
        EXPECT_NE(ErrorOf(std::string("LU.ConvertFromUtf32(") + bad + ")").find("A valid UTF32 value"),
                  std::string::npos)
            << bad;
    }
    EXPECT_NE(ErrorOf("LU.ColorFromHtmlString('zz')").find("Cannot parse [zz]"), std::string::npos);
    // The alpha byte 80 is 128, and 128 / 255 is about 0.50196, which prints as 0.502.
    EXPECT_EQ(Eval("local c = LU.ColorFromHtmlString('#FF000080') return string.format('%g %g %.3f', c.r, "
                   "c.g, c.a)"),
              "1 0 0.502");
    Engine::Texture2D texture(2, 2);
    env.SetGlobal("texture", &texture);
    EXPECT_EQ(Eval("return LU.GetTextureFormat(texture)"), "RGBA32");

    // The function is kept in the global f because removal needs the same function value that was
    // added.
    env.DoString("calls = 0 f = function() calls = calls + 1 end LU.AddWillRenderCanvasesListener(f)");
    Frames(2);
    env.DoString("LU.RemoveWillRenderCanvasesListener(f) LU.EmptyEngineAction()");
    Frames(1);
    // Two frames ran while f was subscribed; the third came after its removal and added nothing.
    EXPECT_EQ(Eval("return tostring(calls)"), "2");
}

TEST_F(LuaHelpersTest, RectSizesAndParticleEmission)
{
    auto* parent = Engine::GameObject::Create("Parent")->AddComponent<Engine::RectTransform>();
    parent->SetSizeDelta({800, 600});
    auto* child = Engine::GameObject::Create("Child")->AddComponent<Engine::RectTransform>();
    child->SetParent(parent);
    // Anchors from corner to corner stretch the child with its parent, so its size delta becomes
    // the difference from the parent's size.
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    auto* ps = Engine::GameObject::Create("Fx")->AddComponent<Engine::ParticleSystem>();
    env.SetGlobal("rt", child);
    env.SetGlobal("ps", ps);
    env.DoString("LU.SetWidth(rt, 200) LU.SetHeight(rt, 100) LU.EnableParticleEmission(ps, false)");
    // Width 200 - 800 = -600 and height 100 - 600 = -500: the helpers set the resulting size, not
    // the delta.
    EXPECT_EQ(child->sizeDelta(), (Engine::Vector2{-600, -500}));
    EXPECT_FALSE(ps->emissionEnabled);
    EXPECT_NE(ErrorOf("LU.SetWidth(nil, 1)").find("Object reference not set"), std::string::npos);
}

TEST_F(LuaHelpersTest, AnimatorClipsThroughHotInterface)
{
    Engine::GameObject* go = Engine::GameObject::Create("Anim");
    auto* hot = go->AddComponent<HotInterface>();
    auto* animator = go->AddComponent<Engine::Animator>();
    Engine::RuntimeAnimatorController controller;
    env.SetGlobal("hot", hot);
    env.SetGlobal("go", go);
    // The animator component exists already but has no controller yet, and GetAnimator still
    // answers nil. A nil argument gives nil as well, without an error.
    EXPECT_EQ(Eval("return tostring(hot:GetAnimator(go)) .. tostring(hot:GetAnimatorRunClip(nil))"),
              "nilnil");
    animator->SetRuntimeAnimatorController(&controller);
    // A controller without clips is the index error, never a read past the end.
    EXPECT_NE(ErrorOf("hot:GetAnimatorRunClip(go)").find("Index was outside the bounds"), std::string::npos);
    Engine::AnimationClip idle("Idle", 1.5f);
    Engine::AnimationClip run("Run", 0.5f);
    // The clips are added after the controller was assigned, so the calls below must read them
    // from the controller each time.
    controller.AddClip(&idle);
    controller.AddClip(&run);
    // The clip returned is the first one added, Idle, and not the one named Run. The argument may
    // be a transform as well as a game object.
    EXPECT_EQ(Eval("local clips = hot:GetAnimatorClips(go) return clips.Length .. "
                   "hot:GetAnimatorRunClip(go.transform).name"),
              "2Idle");
}

TEST_F(LuaHelpersTest, ScrollEventsReachTheLatestHandlerOncePerSubscription)
{
    auto* view = Engine::GameObject::Create("View")->AddComponent<Engine::ScrollRect>();
    Engine::UIEvent<Engine::Vector2>& changed = view->onValueChanged();
    // Shared with Lua through the global below, so both owners must let go before the object is
    // destroyed.
    auto scroll = std::make_shared<KTOV_Lumen::Slot::ScrollEventForLua>(changed, *view);
    env.SetGlobal("scroll", scroll);
    env.DoString(
        "got = {} scroll:AddListener(function(x, y) got[#got + 1] = 'a' .. x end) "
        "scroll:AddListener(function(x, y) got[#got + 1] = 'b' .. x .. ',' .. y end)");
    changed.Invoke({0.25f, 0.75f});
    // Each AddListener subscribed once more but replaced the handler, so one Invoke calls the
    // second function twice and the first not at all. The vector arrives as two numbers.
    EXPECT_EQ(Eval("return table.concat(got, ' ')"), "b0.25,0.75 b0.25,0.75");
    // The scroll object gone, the event calls nothing.
    scroll.reset();
    // Clearing the global only drops the reference; the full collection is what makes Lua release
    // its share.
    env.DoString("scroll = nil collectgarbage()");
    EXPECT_NO_THROW(changed.Invoke({1, 1}));
}

TEST_F(LuaHelpersTest, IsNullAndAddMissingComponent)
{
    Engine::GameObject* go = Engine::GameObject::Create("Holder");
    auto* animator = go->AddComponent<Engine::Animator>();
    env.SetGlobal("go", go);
    env.SetGlobal("animator", animator);
    // An animator is present, so the same one comes back; a canvas is not, so one is added.
    EXPECT_EQ(Eval("return tostring(LH.AddMissingComponent(go, CS.Engine.Animator) == animator) .. "
                   "tostring(LH.AddMissingComponent(go, CS.Engine.Canvas) ~= nil)"),
              "truetrue");
    // A nil has no methods in Lua, so the null case has to go through the static function.
    EXPECT_EQ(Eval("return tostring(animator:IsNull()) .. tostring(CS.EngineObjectExtention.IsNull(nil))"),
              "falsetrue");
    Engine::Object::Destroy(go);
    // Destroy is deferred, and the frame lets it take effect. Lua still holds a non-nil value for
    // the animator afterwards, which is why scripts need IsNull.
    Frames(1);
    EXPECT_EQ(
        Eval("return tostring(animator:IsNull()) .. tostring(CS.EngineObjectExtention.IsNull(animator))"),
        "truetrue");
}

}  // namespace
