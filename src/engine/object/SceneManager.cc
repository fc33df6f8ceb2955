// SceneManager: a scene file is parsed and checked into a description first, then built with
// hooks held back, its object references resolved, and only then swapped in and activated;
// a failure before the swap leaves the running scene untouched.
#include "kestrel/engine/object/SceneManager.h"

#include <memory>
#include <utility>
#include <vector>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/FieldJson.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

// One field to set on a component. When withPaths is set, the builder ignores value and converts
// the JSON again; otherwise value is final and is set directly.
struct FieldDesc
{
    const FieldInfo* field = nullptr;
    FieldValue value;
    // For a value that names objects by path: its JSON, converted again once everything exists.
    std::shared_ptr<rapidjson::Document> withPaths;
};

// The parser rejects unknown types, so type is never null once a description has been parsed. The
// fields keep their order in the file.
struct ComponentDesc
{
    const ComponentType* type = nullptr;
    bool enabled = true;
    std::vector<FieldDesc> fields;
};

// Plain data with no engine objects in it, so it can wait for the end of a frame or be thrown away
// without touching the World. The initial values are what an object gets when the file leaves a
// key out.
struct ObjectDesc
{
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool persistent = false;
    int layer = 0;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

// The order of roots matters: Replace pairs these entries by index with the game objects the
// Builder made.
struct SceneDesc
{
    std::string name;
    std::string path;
    std::vector<ObjectDesc> roots;
};

// Parsed scenes waiting to be swapped in, oldest first. Load adds to the queue, RunPendingLoads
// empties it from the front and DropPendingLoads discards it.
std::vector<std::unique_ptr<SceneDesc>>& PendingLoads()
{
    static std::vector<std::unique_ptr<SceneDesc>> pending;
    return pending;
}

using JsonValue = rapidjson::Value;

// The length is passed explicitly so that text with an embedded NUL character is not cut short.
std::string Text(const JsonValue& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

// Turns a JSON document into a SceneDesc without creating any object. The first problem throws
// through Fail, so a returned description has passed every check here; the location text grows as
// parsing goes deeper, to tell which object, component or field was wrong.
class Parser
{
public:
    explicit Parser(std::string origin) : m_Origin(std::move(origin)) {}

    SceneDesc Parse(const rapidjson::Document& document)
    {
        SceneDesc scene;
        scene.path = m_Origin;
        if (!document.IsObject())
        {
            Fail("", "the file must hold a JSON object");
        }
        // Kept apart from the roots list because an empty "objects" array is a valid, empty scene,
        // while a missing key is an error.
        bool haveObjects = false;
        for (const auto& member : document.GetObject())
        {
            const std::string key = Text(member.name);
            if (key == "name")
            {
                if (!member.value.IsString())
                {
                    Fail("", "\"name\" must be a string");
                }
                scene.name = Text(member.value);
            }
            else if (key == "objects")
            {
                if (!member.value.IsArray())
                {
                    Fail("", "\"objects\" must be an array");
                }
                haveObjects = true;
                for (const auto& object : member.value.GetArray())
                {
                    scene.roots.push_back(ParseObject(object, "", 1));
                }
            }
            else
            {
                Fail("", "unknown key \"" + key + "\"");
            }
        }
        if (!haveObjects)
        {
            Fail("", "missing \"objects\"");
        }
        if (scene.name.empty())
        {
            scene.name = DefaultName(m_Origin);
        }
        return scene;
    }

private:
    // "levels/intro.json" gives "intro" and "a.b.json" gives "a.b". A leading dot does not count
    // as an extension, so ".intro" stays whole.
    static std::string DefaultName(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = base.find_last_of('.');
        return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    }

    // Never returns, so the code after a failed check can rely on the value being good without an
    // else branch. It adds the closing full stop itself, so callers pass text without one.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const
    {
        std::string message = "Scene '" + m_Origin + "'";
        if (!where.empty())
        {
            message += ": " + where;
        }
        throw EngineException(message + ": " + what + ".");
    }

    ObjectDesc ParseObject(const JsonValue& json, const std::string& parentPath, int depth)
    {
        const std::string here = parentPath.empty() ? "a root object" : "a child of '" + parentPath + "'";
        // Roots are at depth 1, so exactly kMaxDepth levels are accepted. The limit bounds the
        // recursion here and also in BuildObject, which follows the same tree.
        if (depth > SceneManager::kMaxDepth)
        {
            Fail("object '" + parentPath + "'",
                 "children nest deeper than " + std::to_string(SceneManager::kMaxDepth) + " levels");
        }
        if (!json.IsObject())
        {
            Fail(here, "an object entry must be a JSON object");
        }
        ObjectDesc object;
        // The name is read ahead of the loop because error texts and the children's paths need it,
        // wherever it stands among the keys.
        auto name = json.FindMember("name");
        if (name == json.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
        {
            Fail(here, "every object needs a non-empty string \"name\"");
        }
        object.name = Text(name->value);
        // The slash separates names in reference paths, so FindByPath could never reach an object
        // with one in its name.
        if (object.name.find('/') != std::string::npos)
        {
            Fail(here, "object name '" + object.name + "' contains '/'");
        }
        const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
        const std::string where = "object '" + path + "'";
        for (const auto& member : json.GetObject())
        {
            const std::string key = Text(member.name);
            if (key == "name")
            {
                continue;
            }
            if (key == "active" || key == "dontDestroyOnLoad")
            {
                if (!member.value.IsBool())
                {
                    Fail(where, "\"" + key + "\" must be true or false");
                }
                (key == "active" ? object.active : object.persistent) = member.value.GetBool();
            }
            else if (key == "tag")
            {
                if (!member.value.IsString() || member.value.GetStringLength() == 0)
                {
                    Fail(where, "\"tag\" must be a non-empty string");
                }
                object.tag = Text(member.value);
            }
            else if (key == "layer")
            {
                // The IsInt test must come first, as GetInt may be called only on a value that
                // holds an int. This also turns away 3.5 and numbers too large for an int.
                if (!member.value.IsInt() || member.value.GetInt() < 0 || member.value.GetInt() > 31)
                {
                    Fail(where, "\"layer\" must be an integer from 0 to 31");
                }
                object.layer = member.value.GetInt();
            }
            else if (key == "components")
            {
                if (!member.value.IsArray())
                {
                    Fail(where, "\"components\" must be an array");
                }
                for (const auto& component : member.value.GetArray())
                {
                    object.components.push_back(ParseComponent(component, where));
                }
            }
            else if (key == "children")
            {
                if (!member.value.IsArray())
                {
                    Fail(where, "\"children\" must be an array");
                }
                for (const auto& child : member.value.GetArray())
                {
                    object.children.push_back(ParseObject(child, path, depth + 1));
                }
            }
            else
            {
                Fail(where, "unknown key \"" + key + "\"");
            }
        }
        // Tested after the loop so that the result does not depend on the order of keys.
        if (object.persistent && !parentPath.empty())
        {
            Fail(where, "only root objects can be kept across scene loads");
        }
        return object;
    }

    ComponentDesc ParseComponent(const JsonValue& json, const std::string& objectWhere)
    {
        if (!json.IsObject())
        {
            Fail(objectWhere, "a component entry must be a JSON object");
        }
        // The type is settled before the other members because "fields" may come first in the file
        // and cannot be checked without it.
        auto typeMember = json.FindMember("type");
        if (typeMember == json.MemberEnd() || !typeMember->value.IsString())
        {
            Fail(objectWhere, "every component needs a string \"type\"");
        }
        const std::string typeName = Text(typeMember->value);
        ComponentDesc component;
        component.type = TypeRegistry::Find(typeName);
        if (!component.type)
        {
            Fail(objectWhere, "unknown component type '" + typeName + "'");
        }
        const std::string where = objectWhere + ": component '" + typeName + "'";
        for (const auto& member : json.GetObject())
        {
            const std::string key = Text(member.name);
            if (key == "type")
            {
                continue;
            }
            if (key == "enabled")
            {
                if (!member.value.IsBool())
                {
                    Fail(where, "\"enabled\" must be true or false");
                }
                component.enabled = member.value.GetBool();
            }
            else if (key == "fields")
            {
                if (!member.value.IsObject())
                {
                    Fail(where, "\"fields\" must be an object");
                }
                for (const auto& field : member.value.GetObject())
                {
                    component.fields.push_back(
                        ParseField(*component.type, Text(field.name), field.value, where));
                }
            }
            else
            {
                Fail(where, "unknown key \"" + key + "\"");
            }
        }
        return component;
    }

    // Checks a field's value while the running scene is still in place. No resolver is passed to
    // the conversion, as the objects a path could name do not exist yet; hasPaths reports that the
    // value must be converted a second time.
    FieldDesc ParseField(const ComponentType& type, const std::string& name, const JsonValue& json,
                         const std::string& componentWhere)
    {
        FieldDesc desc;
        desc.field = type.FindField(name);
        if (!desc.field)
        {
            Fail(componentWhere, "unknown field '" + name + "'");
        }
        const std::string where = componentWhere + ": field '" + name + "'";
        bool hasPaths = false;
        try
        {
            desc.value = FieldJson::Convert(*desc.field, json, nullptr, hasPaths);
        }
        catch (const EngineException& e)
        {
            Fail(where, e.what());
        }
        if (hasPaths)
        {
            // The JSON is copied deeply because the parsed document is local to ParseScene and
            // gone before building starts. A shared pointer lets the description and the pending
            // reference hold the same copy.
            desc.withPaths = std::make_shared<rapidjson::Document>();
            desc.withPaths->CopyFrom(json, desc.withPaths->GetAllocator());
        }
        return desc;
    }

    std::string m_Origin;
};

// A field whose value names objects, put aside until the whole tree is built. The location text is
// stored with it, since the object's path is no longer at hand when an error shows up.
struct PendingReference
{
    Ref<Component> component;
    const FieldInfo* field;
    std::shared_ptr<rapidjson::Document> json;
    std::string where;
};

// Makes the described objects in two passes: first the tree with its plain fields, then the fields
// that refer to objects. It keeps a reference to the description, which must outlive it.
class Builder
{
public:
    Builder(const SceneDesc& scene, int handle) : m_Scene(scene), m_Handle(handle) {}

    // Builds every object of the scene, inactive to hooks; returns the roots.
    std::vector<GameObject*> Build()
    {
        detail::World& world = detail::World::Get();
        world.BeginLoading();
        try
        {
            for (const ObjectDesc& root : m_Scene.roots)
            {
                BuildObject(root, nullptr, root.name);
            }
            // Loading has to end on both the normal and the failing path, or the World would stay
            // in its loading state after a bad scene.
            world.EndLoading();
        }
        catch (...)
        {
            world.EndLoading();
            throw;
        }
        // Runs only once every object exists, so a reference may name an object that stands later
        // in the file, or one that refers back.
        ResolveReferences();
        return m_Roots;
    }

    const std::vector<GameObject*>& roots() const { return m_Roots; }

private:
    // Creates the object, attaches it to its parent, adds its components, then goes down to its
    // children. Only parentless objects enter m_Roots, in file order, which keeps that list in
    // step with the description's roots.
    GameObject* BuildObject(const ObjectDesc& desc, Transform* parent, const std::string& path)
    {
        detail::World& world = detail::World::Get();
        GameObject* go = world.NewGameObject(desc.name, m_Handle, desc.active);
        go->SetTag(desc.tag);
        go->SetLayer(desc.layer);
        if (parent)
        {
            go->transform()->SetParent(parent, false);
        }
        else
        {
            m_Roots.push_back(go);
        }
        for (const ComponentDesc& componentDesc : desc.components)
        {
            Component* component = componentDesc.type->AddTo(*go);
            const std::string where = "object '" + path + "': component '" + componentDesc.type->name() + "'";
            // "enabled" is applied to Behaviour types only; on other components the parsed flag
            // has no effect.
            if (auto* behaviour = dynamic_cast<Behaviour*>(component))
            {
                behaviour->SetEnabled(componentDesc.enabled);
            }
            for (const FieldDesc& field : componentDesc.fields)
            {
                if (field.withPaths)
                {
                    // Path fields are set after all plain fields of the whole scene, whatever
                    // their order within the component.
                    m_References.push_back({Ref<Component>(component), field.field, field.withPaths,
                                            where + ": field '" + field.field->name + "'"});
                    continue;
                }
                try
                {
                    field.field->set(*component, field.value);
                }
                catch (const std::exception& e)
                {
                    throw EngineException("Scene '" + m_Scene.path + "': " + where + ": field '" +
                                          field.field->name + "': " + e.what());
                }
            }
        }
        for (const ObjectDesc& child : desc.children)
        {
            BuildObject(child, go->transform(), path + "/" + child.name);
        }
        return go;
    }

    // For "Door/Hinge/Pin" the root name is "Door" and the rest "Hinge/Pin"; for "Door" the rest
    // is empty and the root itself is the answer. "Door/" gives null. Roots may share a name: if
    // the first one lacks the rest of the path, the next is tried.
    GameObject* FindByPath(const std::string& path) const
    {
        const size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        if (slash != std::string::npos && rest.empty())
        {
            return nullptr;
        }
        auto search = [&](const std::vector<GameObject*>& roots) -> GameObject*
        {
            for (GameObject* root : roots)
            {
                if (root->name() != rootName)
                {
                    continue;
                }
                Transform* found = rest.empty() ? root->transform() : root->transform()->Find(rest);
                if (found)
                {
                    return found->gameObject();
                }
            }
            return nullptr;
        };
        // The new scene wins over the persistent one when both have a match. The scene about to be
        // replaced still exists at this point but is not searched, so a reference cannot lead to
        // an object that is about to be destroyed.
        if (GameObject* found = search(m_Roots))
        {
            return found;
        }
        return search(detail::World::Get().RootsOf(detail::World::kPersistentScene));
    }

    void ResolveReferences()
    {
        // A missing target throws instead of giving null, so a mistyped path fails the load and
        // does not leave an empty field behind.
        const FieldJson::Resolver resolver = [this](const std::string& path) -> Object*
        {
            GameObject* target = FindByPath(path);
            if (!target)
            {
                throw EngineException("no object at path '" + path + "'");
            }
            return target;
        };
        for (const PendingReference& reference : m_References)
        {
            FieldValue value;
            bool hasPaths = false;
            try
            {
                // The same conversion as in ParseField, now with a resolver to turn the paths into
                // objects.
                value = FieldJson::Convert(*reference.field, *reference.json, &resolver, hasPaths);
            }
            catch (const std::exception& e)
            {
                throw EngineException("Scene '" + m_Scene.path + "': " + reference.where + ": " + e.what() +
                                      ".");
            }
            try
            {
                reference.field->set(*reference.component, value);
            }
            catch (const std::exception& e)
            {
                throw EngineException("Scene '" + m_Scene.path + "': " + reference.where + ": " + e.what());
            }
        }
    }

    const SceneDesc& m_Scene;
    int m_Handle;
    std::vector<GameObject*> m_Roots;
    std::vector<PendingReference> m_References;
};

// The origin only labels the scene: it appears in error messages, becomes the scene's path and
// supplies the default name.
SceneDesc ParseScene(const std::string& json, const std::string& origin)
{
    rapidjson::Document document;
    JsonFile::Parse(document, json, SceneManager::kMaxSceneFileBytes, "Scene '" + origin + "'");
    return Parser(origin).Parse(document);
}

// Builds the new scene beside the old one, makes it active, destroys the old roots, moves the
// persistent roots out and then activates what is left alive. An exception from building is passed
// on after cleanup.
void Replace(const SceneDesc& desc)
{
    detail::World& world = detail::World::Get();
    const int handle = world.NewScene(desc.name, desc.path);
    Builder builder(desc, handle);
    try
    {
        builder.Build();
    }
    catch (...)
    {
        // Nothing of the new scene was awake, so tearing it down calls no hooks.
        auto& roots = world.RootsOf(handle);
        // The list is a reference to the World's own, and the loop ends because destroying a root
        // takes it out of that list. Iterators would not survive this, so the last element is
        // fetched anew each time.
        while (!roots.empty())
        {
            world.DestroyImmediate(roots.back());
        }
        world.RemoveScene(handle);
        throw;
    }

    const int old = world.activeScene();
    // Objects that the old scene's OnDestroy makes belong to the new scene.
    world.SetActiveScene(handle);
    auto& oldRoots = world.RootsOf(old);
    // Testing for empty on each turn also catches roots that are added to the old scene while it
    // is being torn down.
    while (!oldRoots.empty())
    {
        world.DestroyImmediate(oldRoots.back());
    }
    world.RemoveScene(old);

    // Weak handles are needed because activating one root can run code that destroys another; a
    // destroyed root then reads as null and is skipped.
    std::vector<Ref<GameObject>> roots(builder.roots().begin(), builder.roots().end());
    for (size_t i = 0; i < roots.size(); ++i)
    {
        // All persistent roots are moved before any root is activated, so code that runs on
        // activation already finds them in their final scene.
        if (roots[i] && desc.roots[i].persistent)
        {
            Object::DontDestroyOnLoad(roots[i].Get());
        }
    }
    for (const auto& root : roots)
    {
        if (root)
        {
            world.ActivateLoaded(*root);
        }
    }
}

void Load(std::unique_ptr<SceneDesc> desc)
{
    // Replacing a scene destroys objects whose own code may be on the call stack, so it waits
    // while a frame or a hook is running. The hook depth covers hooks called outside Tick, such as
    // those for focus and pause; such a load is carried out by the next Tick.
    if (detail::World::Get().inFrame || detail::World::s_HookDepth > 0)
    {
        PendingLoads().push_back(std::move(desc));
        return;
    }
    Replace(*desc);
}

}  // namespace

// Reading and parsing happen at once even when the swap is put off, so the caller gets errors in
// the file as exceptions. Errors from building reach the caller only if the swap is immediate; for
// a queued scene they are logged.
void SceneManager::LoadScene(const std::string& path)
{
    const std::string text = JsonFile::ReadText(path, kMaxSceneFileBytes);
    Load(std::make_unique<SceneDesc>(ParseScene(text, path)));
}

void SceneManager::LoadSceneFromText(const std::string& json, const std::string& origin)
{
    Load(std::make_unique<SceneDesc>(ParseScene(json, origin)));
}

Scene SceneManager::GetActiveScene()
{
    return Scene(detail::World::Get().activeScene());
}

Scene SceneManager::GetPersistentScene()
{
    return Scene(detail::World::kPersistentScene);
}

void SceneManager::RunPendingLoads()
{
    auto& pending = PendingLoads();
    while (!pending.empty())
    {
        // The entry leaves the queue before it is used, because Replace can run hooks that request
        // more loads and so change the vector. Those loads are picked up by this same loop. With
        // two scenes queued in one frame, the first is fully swapped in and then replaced by the
        // second.
        std::unique_ptr<SceneDesc> desc = std::move(pending.front());
        pending.erase(pending.begin());
        try
        {
            Replace(*desc);
        }
        catch (const std::exception& e)
        {
            // A scene that fails is logged and given up, and the loads queued behind it still run.
            Debug::LogException(e);
        }
    }
}

void SceneManager::DropPendingLoads()
{
    // The descriptions own no engine objects, so dropping them needs no teardown and calls no
    // hooks.
    PendingLoads().clear();
}

}  // namespace Engine
