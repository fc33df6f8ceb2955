// ViewHolder: binding by name, the lists as Lua sees them, particle sorting, and the records the
// generator writes.
#include "kestrel/ui/ViewHolder.h"

#include <lua.hpp>

#include <memory>
#include <type_traits>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"
#include "kestrel/engine/rendering/RenderTexture.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/ScrollRect.h"
#include "kestrel/engine/ui/Slider.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/Toggle.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/script/BoundCall.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaBoundary.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaHelperCollections.h"
#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/AnimatorStateInOutHandler.h"
#include "kestrel/ui/FlowLightSequenceConfigCollection.h"
#include "kestrel/ui/HorizontalScroll.h"
#include "kestrel/ui/ProgressBar.h"
#include "kestrel/ui/ResetSceneObject.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/UIGenerator.h"
#include "kestrel/ui/UIScrollList.h"
#include "kestrel/ui/UIScrollSingleNum.h"
#include "kestrel/ui/UITextShrinker.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Fills a view's component lists from the names of its children, exposes the lists to Lua, and
// turns them into records for the view generator. ParseUI walks the hierarchy and hands each
// prefixed child to CreateComponmentData, which appends to the list for its kind; GeneratorUI then
// records each entry's position, so append order decides the index an object gets. ForEachList is
// the one table of reference lists, and Describe, BindLuaLists and OnDestroy all work through it.
// Lua gets and sets whole lists as copies. Start places the particles above their canvas.
template <class M>
struct ListOf;
// Recovers the element type from a pointer to a list member, so SetList can check entries from the
// member alone. The primary template has no body, so a member of another shape fails to compile.
template <class T>
struct ListOf<std::vector<::Engine::Ref<T>> ViewHolder::*>
{
    using Item = T;
};

// GetList and SetList call this before they touch any entry, so a VM without these bindings gets
// one clear error and the holder's list stays unchanged.
void RequireListClasses(lua_State* L)
{
    if (Script::Convert::ClassOf<ScriptList>(L) == nullptr ||
        Script::Convert::ClassOf<::Engine::Object>(L) == nullptr)
    {
        throw VEX::Kestrel::Core::InvalidOperationException(
            "ViewHolder's lists need the engine's objects and LuaHelper's lists bound in this VM.");
    }
}

// The list as a new Lua-side list of its entries; each entry is its object's own userdata, which
// reads as nil once the object is destroyed.
template <auto Member>
int GetList(lua_State* L)
{
    const ViewHolder& holder = Script::LuaConvert<ViewHolder>::Get(L, 1);
    RequireListClasses(L);
    // The item type is any object, not the list's own component class, because the entries are
    // engine objects mixed with nil.
    auto list = std::make_shared<ScriptList>(Script::ScriptType::AnyObject());
    for (const auto& ref : holder.*Member)
    {
        ::Engine::Object* object = ref.Get();
        if (object == nullptr)
        {
            // A default LuaValue stands for nil and holds the place: with the middle one of three
            // objects destroyed, Lua still sees three entries and the third keeps its index.
            list->Add(Script::LuaValue());
            continue;
        }
        Script::Detail::PushResult<::Engine::Object*>(L, object);
        list->Add(Script::LuaValue::FromStack(L, -1));
        // FromStack has captured the value, so the stack slot is given back in each round;
        // otherwise stack use would grow with the length of the list.
        lua_pop(L, 1);
    }
    // Lua receives a snapshot. Adding to it does not change the holder until the list is assigned
    // back through the setter.
    return Script::Detail::PushResult<std::shared_ptr<ScriptList>>(L, list);
}

// The entry at `index` of a Lua-side list as an engine object (null for nil); throws for a value
// that is no engine object.
::Engine::Object* EntryAt(lua_State* L, const ScriptArray& list, int index)
{
    // Pushing an entry can raise a Lua error. Running it in a protected call turns that error into
    // a status, so it can't jump past the C++ objects alive here and in SetList.
    auto push = [&](lua_State* L) noexcept -> int
    {
        list.itemType().Push(L, list.Get(index));
        return 1;
    };
    if (Script::Boundary::Protect(L, 0, 1, push) != LUA_OK)
    {
        // The message is copied before the pop, since Lua may free the string once it is off the
        // stack. An error value that is not text gets the fallback wording.
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "the entry could not be read";
        lua_pop(L, 1);
        throw VEX::Kestrel::Core::InvalidOperationException(message);
    }
    ::Engine::Object* object = Script::LuaConvert<::Engine::Object*>::Get(L, -1);
    lua_pop(L, 1);
    return object;
}

// Replaces a whole list with the entries of a Lua-side one. Nil entries are kept as empty
// references, so positions survive a round trip through GetList.
template <auto Member>
int SetList(lua_State* L)
{
    using Item = typename ListOf<decltype(Member)>::Item;
    ViewHolder& holder = Script::LuaConvert<ViewHolder>::Get(L, 1);
    RequireListClasses(L);
    // Entries are gathered in a local vector and moved in at the end, so a bad entry halfway
    // through throws with the old list intact.
    std::vector<::Engine::Ref<Item>> entries;
    // When the value converts to null the loop is skipped, and the assignment leaves the list
    // empty.
    if (const ScriptArray* list = Script::LuaConvert<ScriptArray*>::Get(L, 2))
    {
        for (int i = 0; i < list->Length(); ++i)
        {
            ::Engine::Object* object = EntryAt(L, *list, i);
            Item* item = dynamic_cast<Item*>(object);
            // The cast gives null both for an empty entry and for a wrong type; testing the object
            // as well tells them apart, so just the wrong type throws.
            if (object != nullptr && item == nullptr)
            {
                throw VEX::Kestrel::Core::ArgumentException("The entry at " + std::to_string(i) +
                                                                " is not a " +
                                                                VEX::Kestrel::Core::TypeName<Item>() + ".",
                                                            "value");
            }
            entries.emplace_back(item);
        }
    }
    holder.*Member = std::move(entries);
    return 0;
}

// Lua needs a plain C function, and GetList throws C++ exceptions, so the call goes through the
// boundary helper. Each list gets its own instantiation, with the member fixed at compile time.
template <auto Member>
int GetListThunk(lua_State* L)
{
    return Script::Boundary::CallCpp(L, &GetList<Member>);
}

template <auto Member>
int SetListThunk(lua_State* L)
{
    return Script::Boundary::CallCpp(L, &SetList<Member>);
}

// Carries a member pointer as a type. A generic lambda can then use decltype(list)::value as a
// template argument, which an ordinary function parameter can't be.
template <auto Member>
using M = std::integral_constant<decltype(Member), Member>;

// Every list of references, in field order, as f(name, M<&ViewHolder::list>): all lists but the
// value curves.
template <class F>
void ForEachList(F&& f)
{
    // One line here is enough to have a new reference list described, bound for Lua and cleared on
    // destroy. The string is the name used for the field and in Lua. Generator records need their
    // own line in GeneratorUI.
    f("SceneObjects", M<&ViewHolder::SceneObjects>{});
    f("SceneObjectsEnabledOnFullyOpen", M<&ViewHolder::SceneObjectsEnabledOnFullyOpen>{});
    f("ComponentsEnabledOnFullyOpen", M<&ViewHolder::ComponentsEnabledOnFullyOpen>{});
    f("Objects", M<&ViewHolder::Objects>{});
    f("Buttons", M<&ViewHolder::Buttons>{});
    f("Toggles", M<&ViewHolder::Toggles>{});
    f("Texts", M<&ViewHolder::Texts>{});
    f("RichTexts", M<&ViewHolder::RichTexts>{});
    f("Images", M<&ViewHolder::Images>{});
    f("RawImages", M<&ViewHolder::RawImages>{});
    f("ScrollRects", M<&ViewHolder::ScrollRects>{});
    f("RectTransforms", M<&ViewHolder::RectTransforms>{});
    f("ProgressBars", M<&ViewHolder::ProgressBars>{});
    f("SlotProgressBar", M<&ViewHolder::SlotProgressBar>{});
    f("HorizontalScrolls", M<&ViewHolder::HorizontalScrolls>{});
    f("FormattedIntegers", M<&ViewHolder::FormattedIntegers>{});
    f("Sliders", M<&ViewHolder::Sliders>{});
    f("FlowLightSequenceConfigCollections", M<&ViewHolder::FlowLightSequenceConfigCollections>{});
    f("ParticleSystems", M<&ViewHolder::ParticleSystems>{});
    f("ParticleSystemRenderers", M<&ViewHolder::ParticleSystemRenderers>{});
    f("TextShrinkers", M<&ViewHolder::TextShrinkers>{});
    f("CanvasGroups", M<&ViewHolder::CanvasGroups>{});
    f("AnimatorInOutHandlers", M<&ViewHolder::AnimatorInOutHandlers>{});
    f("ResetSceneObjects", M<&ViewHolder::ResetSceneObjects>{});
    f("ViewHolders", M<&ViewHolder::ViewHolders>{});
    f("SkeletonGraphics", M<&ViewHolder::SkeletonGraphics>{});
    f("SkeletonAnimations", M<&ViewHolder::SkeletonAnimations>{});
    f("ScrollSingleNums", M<&ViewHolder::ScrollSingleNums>{});
    f("InputFields", M<&ViewHolder::InputFields>{});
    f("Animators", M<&ViewHolder::Animators>{});
    f("RenderTextures", M<&ViewHolder::RenderTextures>{});
    f("UIScrollLists", M<&ViewHolder::UIScrollLists>{});
    f("UIDepths", M<&ViewHolder::UIDepths>{});
    f("SpineControllers", M<&ViewHolder::SpineControllers>{});
    f("AnimatorControllers", M<&ViewHolder::AnimatorControllers>{});
}

std::string TransformText(const ::Engine::Transform& tf)
{
    return tf.name() + " (" + ::Engine::TypeRegistry::NameOf(tf) + ")";
}

// An object that lacks the component still adds an entry, an empty one, which Lua reads as nil and
// AppendRecords skips.
template <class T>
void AppendOwn(std::vector<::Engine::Ref<T>>& list, ::Engine::GameObject* go)
{
    list.emplace_back(go->GetComponent<T>());
}

template <class T>
void AppendRecords(std::vector<UIComponmentData>& records, const std::vector<::Engine::Ref<T>>& list,
                   ComponmentType type)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // An empty entry has no object to name; its position still counts.
        if (const T* entry = list[i].Get())
        {
            const ::Engine::GameObject* go;
            // A GameObject is itself the named object, while a component is asked for its owner.
            // The choice is made at compile time, so the branch not taken need not compile for T.
            if constexpr (std::is_same_v<T, ::Engine::GameObject>)
            {
                go = entry;
            }
            else
            {
                go = entry->gameObject();
            }
            // The index is the position in the list, not among the records: with the second of
            // three entries empty, the records carry 0 and 2.
            records.push_back({type, static_cast<int32_t>(i), go->name()});
        }
    }
}

}  // namespace

template <class D>
void ViewHolder::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.Constant("Parse_Prefix", std::string(Parse_Prefix))
        .Field("Parse_Seperater", &ViewHolder::Parse_Seperater);
    ForEachList([&d](const char* name, auto list) { d.Field(name, decltype(list)::value); });
    d.Method("ParseUI", &ViewHolder::ParseUI)
        .Method("CreateComponmentData", &ViewHolder::CreateComponmentData)
        .Method("SetParticleSortingOrders", &ViewHolder::SetParticleSortingOrders)
        .Method("GeneratorUI", &ViewHolder::GeneratorUI)
        .Method(
            "Start", +[](ViewHolder& h) { h.Start(); });
}

// Describe's body is in this file, so these two instantiations are the ones other files can link
// to. A further describer type needs its own line here.
template void ViewHolder::Describe(::Engine::ComponentTypeBuilder<ViewHolder>&);
template void ViewHolder::Describe(Script::LuaDescriber<ViewHolder>&);

void ViewHolder::BindLuaLists(Script::LuaEnv& env)
{
    // The class is registered first, so that Find below has an entry to return and the list
    // accessors have something to attach to.
    Script::LuaTypeRegistrar(env).Class<ViewHolder>();
    Script::ClassRegistry& classes = env.State()->Classes();
    Script::ClassInfo* cls = classes.Find(Script::TypeSlot<ViewHolder>());
    Script::LuaState::Entry entry(env.State());
    lua_State* L = entry.L();
    auto add = [&](const char* name, lua_CFunction get, lua_CFunction set)
    {
        // AddMember is passed no function, so the function has to be on top of the stack when it
        // is called.
        lua_pushcfunction(L, get);
        classes.AddMember(L, *cls, Script::ClassRegistry::MemberKind::Getter, name, 0);
        lua_pushcfunction(L, set);
        classes.AddMember(L, *cls, Script::ClassRegistry::MemberKind::Setter, name, 0);
    };
    ForEachList([&](const char* name, auto list)
                { add(name, &GetListThunk<decltype(list)::value>, &SetListThunk<decltype(list)::value>); });
}

void ViewHolder::ParseUI(::Engine::Transform* uiroot)
{
    if (uiroot == nullptr)
    {
        ::Engine::Debug::LogError("ViewHolder.ParseUI: the root is null.", this);
        return;
    }
    // Children are handled depth first: a child's descendants are appended before the child
    // itself. If "m_go_a" holds "m_go_b", then b comes before a in SceneObjects. Nothing is
    // cleared beforehand, so parsing the same root twice appends its objects twice.
    for (int i = 0; i < uiroot->childCount(); ++i)
    {
        ::Engine::Transform* child = uiroot->GetChild(i);
        // A child with its own ViewHolder keeps its subtree to itself, so the walk stops there.
        // The child itself is still checked by name below and can enter this holder's lists.
        if (child->childCount() > 0 && child->gameObject()->GetComponent<ViewHolder>() == nullptr)
        {
            ParseUI(child);
        }
        const std::string& name = child->name();
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test that doesn't scan the rest of the name.
        if (name.rfind(Parse_Prefix, 0) != 0)
        {
            continue;
        }
        // The kind is the second non-empty part; "m_" alone has none and logs as the empty kind.
        const std::vector<std::string> parts =
            VEX::Kestrel::Core::Utility::Text::SplitDroppingEmpty(name, '_');
        // "m_btn_Close" splits into "m", "btn" and "Close", giving the kind "btn"; later parts
        // don't affect the choice. Since empty parts are dropped, "m__btn" gives the same kind.
        const std::string kind = parts.size() > 1 ? parts[1] : "";
        CreateComponmentData(kind, child);
    }
}

// Maps a kind to its list by exact, case-sensitive match. Lists without a kind here, such as
// Toggles and HorizontalScrolls, are not filled by ParseUI. An unknown kind is logged and adds
// nothing, so later indexes don't shift.
void ViewHolder::CreateComponmentData(const std::string& type, ::Engine::Transform* tf)
{
    if (tf == nullptr)
    {
        ::Engine::Debug::LogError("ViewHolder.CreateComponmentData: the transform is null.", this);
        return;
    }
    ::Engine::GameObject* go = tf->gameObject();
    if (type == "ani")
    {
        AppendOwn(AnimatorControllers, go);
    }
    else if (type == "go")
    {
        SceneObjects.emplace_back(go);
    }
    else if (type == "raw")
    {
        AppendOwn(RawImages, go);
    }
    else if (type == "cg")
    {
        AppendOwn(CanvasGroups, go);
    }
    else if (type == "btn")
    {
        AppendOwn(Buttons, go);
    }
    else if (type == "slider")
    {
        AppendOwn(Sliders, go);
    }
    else if (type == "dyimg")
    {
        // The view loads the sprite itself later.
        if (auto* image = go->GetComponent<::Engine::Image>())
        {
            image->SetSprite(nullptr);
        }
        // Shares the Images list with "img", so both kinds draw from one run of indexes: an "img"
        // child followed by a "dyimg" child get 0 and 1.
        AppendOwn(Images, go);
    }
    else if (type == "img")
    {
        AppendOwn(Images, go);
    }
    else if (type == "richtxt")
    {
        AppendOwn(RichTexts, go);
    }
    else if (type == "txt")
    {
        AppendOwn(Texts, go);
    }
    else if (type == "inttxt")
    {
        AppendOwn(FormattedIntegers, go);
    }
    else if (type == "spine")
    {
        AppendOwn(SpineControllers, go);
    }
    else if (type == "input")
    {
        AppendOwn(InputFields, go);
    }
    else
    {
        ::Engine::Debug::LogError("[" + type + "][" + TransformText(*tf) + "] not exist!", go);
    }
}

void ViewHolder::SetParticleSortingOrders()
{
    for (const auto& ref : ParticleSystemRenderers)
    {
        ::Engine::ParticleSystemRenderer* renderer = ref.Get();
        if (renderer == nullptr)
        {
            continue;
        }
        if (const auto* canvas = renderer->gameObject()->GetComponentInParent<::Engine::Canvas>())
        {
            // One above the canvas found up the hierarchy: order 10 puts the particles at 11. The
            // value is absolute, so repeated calls don't add up, but a later change of the canvas
            // order needs another call. Renderers without a canvas keep their order.
            renderer->SetSortingOrder(canvas->sortingOrder() + 1);
        }
    }
}

void ViewHolder::GeneratorUI()
{
    // Indexes restart at 0 for each list, so a record is identified by type and index together.
    // Lists not named below, such as ParticleSystems and UIDepths, produce no records.
    std::vector<UIComponmentData> records;
    AppendRecords(records, SceneObjects, ComponmentType::SceneObject);
    AppendRecords(records, Buttons, ComponmentType::Button);
    AppendRecords(records, Toggles, ComponmentType::Toggle);
    AppendRecords(records, Texts, ComponmentType::Text);
    AppendRecords(records, RichTexts, ComponmentType::RichText);
    AppendRecords(records, Images, ComponmentType::Image);
    AppendRecords(records, RawImages, ComponmentType::RawImage);
    AppendRecords(records, Sliders, ComponmentType::Slider);
    AppendRecords(records, HorizontalScrolls, ComponmentType::HorizontalList);
    AppendRecords(records, InputFields, ComponmentType::Input);
    AppendRecords(records, SpineControllers, ComponmentType::Spine);
    AppendRecords(records, AnimatorControllers, ComponmentType::Animator);
    AppendRecords(records, FormattedIntegers, ComponmentType::UIFormattedInteger);
    AppendRecords(records, CanvasGroups, ComponmentType::CanvasGroup);
    UIGenerator::GeneratorUI(gameObject(), records);
}

void ViewHolder::Start()
{
    SetParticleSortingOrders();
}

void ViewHolder::OnDestroy()
{
    // Clears the holder's own references. Lists that Lua fetched earlier are separate copies and
    // keep their entries.
    ForEachList([this](const char*, auto list) { (this->*decltype(list)::value).clear(); });
    // The curves are not references and so are missing from ForEachList; any other such list would
    // need its own line here.
    AnimationCurves.clear();
}

}  // namespace KTOV_Lumen::Slot
