// The engine extension methods through a real VM: axis members, the rect-transform tests and
// their log lines, SetSize against the parent's rect, CopyCorners, GetChildSafe bounds,
// re-parenting forms, fill origins, animator jumps, particle durations and the tween shortcuts
// reaching their end values under the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/EngineExtension.h"
#include "kestrel/shell/ShellTypes.h"
#include "support/ErrorOf.h"
#include "support/ShellTest.h"

namespace
{

using Engine::GameObject;
using Engine::RectTransform;
using Engine::Vector2;
using Engine::Vector3;
using KTOV_Lumen::Slot::Common::Utility::EngineExtension;

// Runs the extension methods mostly the way scripts call them: a test publishes engine objects as
// Lua globals, runs a chunk in env, then checks the C++ objects, the chunk's results or the log.
// SetUp registers the engine, platform and shell types before the tests run their chunks. The log
// gathers entries through a whole test, so ClearLog has to come before a step whose messages are
// compared exactly. Tweens move only when Frames advances the clock.
class EngineExtensionTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The registrar is gone when SetUp returns; the registered types stay in env.
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Platform::RegisterPlatformTypes(lua);
        RegisterShellTypes(lua);
        // An ordinary Transform, not a RectTransform, published both as transform and as game
        // object so that the forms for either can be called on the same thing.
        plain = GameObject::Create("Plain")->transform();
        env.SetGlobal("plain", plain);
        env.SetGlobal("plainGo", plain->gameObject());
    }

    // Joins the parent with false, which keeps the local values instead of the world position.
    RectTransform* MakeRect(const std::string& name, RectTransform* parent = nullptr)
    {
        auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
        if (parent != nullptr)
        {
            rt->SetParent(parent, false);
        }
        return rt;
    }

    // The chunk has to return a value, as at(0) throws on an empty result; the tests turn numbers
    // into strings in Lua, which also fixes their format.
    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }
    std::string ErrorOf(const std::string& text)
    {
        // The namespace is needed: inside this class the bare name means this member, not the
        // helper template.
        return KestrelTest::ErrorOf<Script::LuaException>([&] { env.DoString(text); });
    }
    // Counts exact matches only, so other errors in the log do not disturb the number.
    size_t NotRectErrors()
    {
        size_t n = 0;
        for (const std::string& m : Messages(Engine::LogType::Error))
        {
            n += m == "transform is not RectTransform" ? 1 : 0;
        }
        return n;
    }

    // GoogleTest builds a new fixture object for each test, so globals set in one test do not
    // reach the next.
    Script::LuaEnv env;
    Engine::Transform* plain = nullptr;
};

TEST_F(EngineExtensionTest, AxisMembersKeepTheOtherAxes)
{
    plain->SetLocalPosition({1, 2, 3});
    env.DoString(
        "plain:AddLocalPositionZ(1) plainGo:SetLocalPositionX(5) plain:SetLocalScale(2) "
        "plain:SetLocalScaleY(3) plain:SetLocalEulerRotationY(90)");
    // Z was 3 and gained 1, X was set through the game object, and Y kept its 2.
    EXPECT_EQ(plain->localPosition(), (Vector3{5, 2, 4}));
    EXPECT_EQ(plain->localScale(), (Vector3{2, 3, 2}));
    EXPECT_EQ(
        Eval("return string.format('%.1f %.1f %.1f', plainGo:GetLocalPositionZ(), plain:GetPositionY(), "
             "plain:GetLocalEulerRotationY())"),
        "4.0 2.0 90.0");
}

TEST_F(EngineExtensionTest, TestedMembersLogForAPlainTransform)
{
    struct Case
    {
        const char* call;
        // How many times the call logs the failed test: AddAnchoredPositionX and
        // SetAnchoredPositionXY do so twice, the others once.
        size_t errors;
    };
    const Case cases[] = {
        {"plain:SetAnchoredPositionX(3)", 1},   {"return plain:GetAnchoredPositionY()", 1},
        {"plain:AddAnchoredPositionX(1)", 2},   {"plain:SetAnchoredPositionXY(1, 2)", 2},
        {"plain:SetAnchoredPosition(1, 2)", 1}, {"plain:SetAnchors(0, 0, 1, 1)", 1},
        {"return plainGo:GetPivotX()", 1},
    };
    for (const Case& c : cases)
    {
        // Keeps the messages of the previous case out of this count.
        ClearLog();
        auto results = env.DoString(c.call);
        EXPECT_EQ(NotRectErrors(), c.errors) << c.call;
        // Only the getters return something, and for a plain transform that is 0.
        if (!results.empty())
        {
            EXPECT_EQ(results[0].As<double>(), 0) << c.call;
        }
    }
    // None of the refused setters has moved the transform.
    EXPECT_EQ(plain->localPosition(), (Vector3{0, 0, 0}));
    // Untested members raise the null-object error instead.
    EXPECT_NE(ErrorOf("plain:GetAnchoredPosition()").find("Object reference not set"), std::string::npos);
    ClearLog();
    // GetSizeX answers 0 without logging, while GetSizeDeltaX below raises an error on the same
    // object.
    EXPECT_EQ(Eval("return tostring(plainGo:GetSizeX())"), "0.0");
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
    EXPECT_NE(ErrorOf("plainGo:GetSizeDeltaX()").find("Object reference not set"), std::string::npos);
    ClearLog();
    // Source and target are the same plain transform, so both casts fail and both messages appear,
    // in this order.
    env.SetGlobal("other", plain);
    env.DoString("plain:CopyAnchoredPositionFromTransform(other)");
    EXPECT_EQ(Messages(Engine::LogType::Error),
              (std::vector<std::string>{"cast ori Transform to RectTransform fail",
                                        "cast target Transform to RectTransform fail"}));
}

TEST_F(EngineExtensionTest, SetSizeAgainstTheParentsRect)
{
    RectTransform* parent = MakeRect("Parent");
    parent->SetSizeDelta({800, 600});
    struct Case
    {
        Vector2 min;
        Vector2 max;
        bool plainParent;
        Vector2 expected;
    };
    // The expected sizeDelta is the wanted size less the anchors' share of the parent. Fully
    // stretched that is 200 - 800 = -600 and 100 - 600 = -500; with the anchors together nothing
    // is taken off; stretched in x only it is -600 and 100. A parent without a rect counts as size
    // 0, so the third case keeps 200 and 100.
    const Case cases[] = {
        {{0, 0}, {1, 1}, false, {-600, -500}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, false, {200, 100}},
        {{0, 0}, {1, 1}, true, {200, 100}},
        {{0, 0.5f}, {1, 0.5f}, false, {-600, 100}},
    };
    for (const Case& c : cases)
    {
        RectTransform* rt = MakeRect("Child");
        // The cast gives both branches of the conditional the same pointer type.
        rt->SetParent(c.plainParent ? plain : static_cast<Engine::Transform*>(parent), false);
        rt->SetAnchorMin(c.min);
        rt->SetAnchorMax(c.max);
        env.SetGlobal("rt", rt);
        env.DoString("rt:SetSize(200, 100)");
        EXPECT_EQ(rt->sizeDelta(), c.expected) << c.expected.x;
        EXPECT_EQ(Eval("return string.format('%g %g', rt:GetSizeX(), rt:GetSizeY())"),
                  c.plainParent ? "200 100" : "200 100");
    }
    RectTransform* rt = MakeRect("Offsets", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    env.SetGlobal("rt", rt);
    // Left 10 and right 20 would leave a width of 770, but SetSizeX comes last and makes it 100,
    // so only the vertical offsets are still there to check.
    env.DoString("rt:SetLeft(10) rt:SetRight(20) rt:SetTop(30) rt:SetBottom(40) rt:SetSizeX(100)");
    EXPECT_EQ(rt->offsetMin().y, 40);
    // The top inset has its sign turned, as offsetMax counts from the upper anchor upwards: 30
    // inside the parent is -30.
    EXPECT_EQ(rt->offsetMax().y, -30);
    EXPECT_EQ(rt->rect().width, 100);
}

TEST_F(EngineExtensionTest, CopyCornersPlacesAndSizesOverTheSource)
{
    RectTransform* canvas = MakeRect("Canvas");
    canvas->SetSizeDelta({1000, 1000});
    RectTransform* src = MakeRect("Src", canvas);
    src->SetSizeDelta({100, 50});
    src->SetLocalPosition({30, 40, 0});
    RectTransform* dst = MakeRect("Dst", canvas);
    env.SetGlobal("src", src);
    env.SetGlobal("dst", dst);
    // The factor 2 applies to the size alone: 100 by 50 becomes 200 by 100, while the position is
    // that of src.
    env.DoString("src:CopyCorners(dst, 2)");
    EXPECT_EQ(dst->position(), (Vector3{30, 40, 0}));
    EXPECT_EQ(dst->rect().width, 200);
    EXPECT_EQ(dst->rect().height, 100);
    // A source scaled to nothing would divide by zero: refused, dst kept.
    src->SetLocalScale({0, 1, 1});
    ClearLog();
    env.DoString("src:CopyCorners(dst, 1)");
    // 200 is what the first copy left; a copy that went through with factor 1 would have changed
    // it.
    EXPECT_EQ(dst->rect().width, 200);
    EXPECT_EQ(Messages(Engine::LogType::Warning), std::vector<std::string>{"src's scale is zero. Ignore."});
    // Has no parent at all, which is refused with the same message as a parent that is not a
    // RectTransform.
    RectTransform* loose = MakeRect("Loose");
    env.SetGlobal("loose", loose);
    ClearLog();
    env.DoString("src:CopyCorners(loose, 1)");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{"dst's parent is not a RectTransform. Ignore."});
}

TEST_F(EngineExtensionTest, ChildLookupAndReparenting)
{
    Engine::Transform* child = GameObject::Create("Child")->transform();
    child->SetParent(plain);
    env.SetGlobal("child", child);
    // With one child, index 0 is the only valid one; -1 and 1 give nil instead of an error.
    EXPECT_EQ(Eval("return plain:GetChildSafe(0).name .. tostring(plain:GetChildSafe(-1)) .. "
                   "tostring(plain:GetChildSafe(1))"),
              "Childnilnil");
    EXPECT_EQ(EngineExtension::GetChildSafe(nullptr, 0), nullptr);
    GameObject* other = GameObject::Create("Other");
    env.SetGlobal("other", other);
    // The three calls mix the forms: a transform under a game object, a game object under a
    // transform, and nil, which detaches the object to the root.
    env.DoString("child:SetParent(other, false)");
    EXPECT_EQ(child->parent(), other->transform());
    env.DoString("child.gameObject:SetParent(plain, true)");
    EXPECT_EQ(child->parent(), plain);
    env.DoString("child.gameObject:SetParent(nil, true)");
    EXPECT_EQ(child->parent(), nullptr);
    ClearLog();
    // No overload takes three arguments, so the call fails when the overload is chosen and the
    // parent stays as it was.
    EXPECT_NE(ErrorOf("child:SetParent(other.transform, nil, true)").find("overload"), std::string::npos);
    // The cast picks the GameObject overload, which a bare nullptr would not settle. A null
    // subject is logged and also throws, unlike a null parent, which is valid.
    EXPECT_THROW(EngineExtension::SetParent(static_cast<GameObject*>(nullptr), other, true),
                 VEX::Kestrel::Core::NullReferenceException);
    EXPECT_EQ(Messages(Engine::LogType::Error), std::vector<std::string>{"go is invalid ! "});
}

TEST_F(EngineExtensionTest, FillOriginsAlphaNumbersAndAnimatorJumps)
{
    GameObject* ui = GameObject::Create("Ui");
    auto* image = ui->AddComponent<Engine::Image>();
    image->SetFillMethod(Engine::Image::FillMethod::Vertical);
    image->SetFillOrigin(0);
    env.SetGlobal("image", image);
    // The refused fill call only warns, so the chunk goes on and SetAlpha still takes effect.
    env.DoString("image:SetHorizontalFillFromRight() image:SetAlpha(0.25)");
    EXPECT_EQ(image->fillOrigin(), 0);
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{
                  "image fill method is not horizontal ! type = Simple, fillMethod = Vertical"});
    EXPECT_EQ(image->color().a, 0.25f);
    image->SetFillMethod(Engine::Image::FillMethod::Horizontal);
    env.DoString("image:SetHorizontalFillFromRight()");
    // Origin 1 is the right edge for a horizontal fill.
    EXPECT_EQ(image->fillOrigin(), 1);

    auto* text = GameObject::Create("Label")->AddComponent<Engine::Text>();
    env.SetGlobal("text", text);
    env.DoString("text:SetNumber(-12)");
    EXPECT_EQ(text->text(), "-12");
    // Larger than 2147483647, the limit of a signed 32-bit integer, so a number cut down to that
    // width would show up as a different text.
    env.DoString("text:SetNumber(4000000000)");
    EXPECT_EQ(text->text(), "4000000000");

    auto* animator = GameObject::Create("Anim")->AddComponent<Engine::Animator>();
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip open("Open", 0.75f);
    controller.AddClip(&open);
    animator->SetRuntimeAnimatorController(&controller);
    animator->Play("Open");
    env.SetGlobal("animator", animator);
    env.DoString("animator:JumpToLastFrame('Open', 0)");
    EXPECT_EQ(animator->speed(), 0);
    // back() on an empty list is undefined, so the test has to stop here if no play was recorded.
    ASSERT_FALSE(animator->playCalls().empty());
    EXPECT_EQ(animator->playCalls().back().normalizedTime, 0.75f);
}

TEST_F(EngineExtensionTest, ParticleDurationsReachInactiveChildrenOnlyThroughTheRecursion)
{
    GameObject* root = GameObject::Create("Root");
    // No particle system anywhere under the object gives 0, not an error.
    EXPECT_EQ(EngineExtension::TryGetParticleMaxDurationIncludeChildren(root), 0);
    auto* own = root->AddComponent<Engine::ParticleSystem>();
    own->duration = 1;
    own->startLifetimeMultiplier = 1;
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(root->transform());
    auto* inner = hidden->AddComponent<Engine::ParticleSystem>();
    inner->duration = 4;
    inner->startLifetimeMultiplier = 1;
    inner->startDelayMultiplier = 0.5f;
    // Inactive from here on, which is what makes the two searches below differ.
    hidden->SetActive(false);
    env.SetGlobal("root", root);
    env.SetGlobal("own", own);
    // A duration is start delay, duration and lifetime added up: 1 + 1 = 2 for own and 0.5 + 4 + 1
    // = 5.5 for the hidden one. The search from the component misses the inactive child and
    // answers 2; the one from the game object goes down into it and finds 5.5.
    EXPECT_EQ(
        Eval("return string.format('%g %g %g', own:GetParticleDuration(), "
             "own:GetParticleMaxDurationIncludeChildren(), root:TryGetParticleMaxDurationIncludeChildren())"),
        "2 2 5.5");
    EXPECT_EQ(EngineExtension::GetParticleDuration(nullptr), 0);
}

TEST_F(EngineExtensionTest, TweenShortcutsReachTheirEndValues)
{
    RectTransform* rt = MakeRect("Panel");
    rt->SetSizeDelta({10, 20});
    // Starts with z at 5 so that the end value shows what the XY move does to that axis.
    plain->SetPosition({0, 0, 5});
    auto* label = GameObject::Create("Label")->AddComponent<Engine::Text>();
    Engine::Transform* goal = GameObject::Create("Goal")->transform();
    goal->SetPosition({7, 8, 9});
    goal->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    Engine::Transform* mover = GameObject::Create("Mover")->transform();
    env.SetGlobal("rt", rt);
    env.SetGlobal("label", label);
    env.SetGlobal("goal", goal);
    env.SetGlobal("mover", mover);
    // Each tween lasts 0.5 seconds, so two frames of 0.25 finish them all.
    env.DoString(R"(
        done = {}
        plain:DOLocalScaleXY(2, 3, 0.5):OnComplete(function() done[#done + 1] = 'scale' end)
        plain:DOMoveXY(4, 5, 0.5, false)
        rt:DOSizeDeltaX(30, 0.5, true)
        label:DOTextAlpha(0, 0.5)
        mover:DOMoveTransformPosition(goal, 0.5)
        mover:DOMoveTransformRotate(goal, 0.5):OnComplete(function() done[#done + 1] = 'rotate' end)
    )");
    Frames(1, 0.25f);
    // Halfway through, no completion callback may have run.
    EXPECT_EQ(Eval("return table.concat(done, ',')"), "");
    Frames(1, 0.25f);
    // The XY shortcuts do not keep z: the scale goes from 1 to 0 on that axis and the position
    // from 5 to 0.
    EXPECT_EQ(plain->localScale(), (Vector3{2, 3, 0}));
    EXPECT_EQ(plain->position(), (Vector3{4, 5, 0}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{30, 20}));
    EXPECT_EQ(label->color().a, 0);
    EXPECT_EQ(mover->position(), (Vector3{7, 8, 9}));
    // Compared by angle, because a quaternion and its negative are the same rotation and rounding
    // leaves a small rest.
    EXPECT_NEAR(Engine::Quaternion::Angle(mover->rotation(), goal->rotation()), 0, 1e-3f);
    EXPECT_EQ(Eval("return table.concat(done, ',')"), "scale,rotate");
}

TEST_F(EngineExtensionTest, SequenceFromLuaKilledHalfWay)
{
    env.DoString(R"(
        local V3 = CS.Engine.Vector3
        calls = 0
        seq = CS.Platform.TweenManager.Sequence()
        seq:Append(plain:DOLocalScale(V3(3, 3, 3), 1):SetEase(CS.Platform.Ease.Linear))
        seq:AppendCallback(function() calls = calls + 1 end)
        seq:Append(plain:DOLocalScaleXY(5, 5, 1))
        seq:OnComplete(function() calls = calls + 10 end)
    )");
    // 1.5 seconds: one for the linear scale to 3, then half of the second one. From there x is 3 +
    // (5 - 3) * 0.75 = 4.5 and z, which heads for 0, is 3 - 3 * 0.75 = 0.75.
    Frames(3, 0.5f);
    // Halfway through the second scale (the default ease, OutQuad: 0.75 of the way).
    EXPECT_EQ(plain->localScale(), (Vector3{4.5f, 4.5f, 0.75f}));
    env.DoString("seq:Kill()");
    // Two more seconds would be enough to finish the sequence if it were still running.
    Frames(4, 0.5f);
    // The 1 comes from the callback between the two scales; a completed sequence would have added
    // 10, so Kill ends it without OnComplete.
    EXPECT_EQ(Eval("return tostring(calls) .. tostring(seq:IsActive())"), "1false");
    EXPECT_EQ(plain->localScale(), (Vector3{4.5f, 4.5f, 0.75f}));
}

}  // namespace
