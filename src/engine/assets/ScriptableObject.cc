// ScriptableObject: the type registry and the JSON reader; fields are set through the same
// converters as scene fields.
#include "kestrel/engine/assets/ScriptableObject.h"

#include <map>
#include <mutex>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/FieldJson.h"
#include "kestrel/engine/object/JsonFile.h"

namespace Engine
{

// Keeps the registered data asset types and builds assets of them from defaults or from JSON. Add
// files a type under its name together with its factory and field list; CreateInstance and
// FromJson look the name up, call the factory, and finish with OnEnable. A type has to be
// registered before an asset names it. The registry is shared behind a mutex, and the entries stay
// at fixed addresses, so a pointer to one is used after the lock is released. Resource files reach
// FromJson through the loader that RegisterResourceLoader installs.
struct ScriptableObject::Type : FieldList
{
    // The base is initialised before the members, so typeName is still whole for the description
    // when name then moves from it.
    Type(std::string typeName, std::type_index typeIndex, Factory factory)
        : FieldList("data asset type '" + typeName + "'"),
          name(std::move(typeName)),
          type(typeIndex),
          make(factory)
    {
    }

    std::string name;
    std::type_index type;
    Factory make;
};

namespace
{

struct Registry
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ScriptableObject::Type>, std::less<>> byName;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// The pointer outlives the lock because entries are held by unique_ptr and are not removed here.
const ScriptableObject::Type* FindType(const std::string& name)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

std::string Text(const rapidjson::Value& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

}  // namespace

// Keeps names and classes one to one. The same pair again returns the existing entry with added
// false, so Register neither declares the fields twice nor installs the loader again; a clash on
// either side throws before the map changes.
ScriptableObject::Type& ScriptableObject::Add(std::string name, std::type_index type, Factory make,
                                              FieldList*& fields, bool& added)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    added = false;
    if (auto it = r.byName.find(name); it != r.byName.end())
    {
        if (it->second->type != type)
        {
            throw EngineException("Data asset type name '" + name +
                                  "' is already registered for another class.");
        }
        fields = it->second.get();
        return *it->second;
    }
    // The map is keyed by name, so finding a class already filed under another name takes a walk
    // over the entries.
    for (const auto& [other, entry] : r.byName)
    {
        if (entry->type == type)
        {
            throw EngineException("Data asset class is registered twice ('" + other + "' and '" + name +
                                  "').");
        }
    }
    auto entry = std::make_unique<Type>(name, type, make);
    Type& raw = *entry;
    r.byName.emplace(std::move(name), std::move(entry));
    fields = &raw;
    added = true;
    return raw;
}

void ScriptableObject::RegisterResourceLoader(std::type_index type)
{
    Resources::RegisterLoader(type, {".asset"},
                              [type](const std::string& name, std::vector<uint8_t> bytes) -> Resources::Loaded
                              {
                                  std::unique_ptr<ScriptableObject> asset = FromJson(name, bytes);
                                  // The JSON text names its own type, which need not be the one
                                  // asked for. Resources::Load<T> does a static_cast, so a
                                  // different class must be stopped here.
                                  if (std::type_index(typeid(*asset)) != type)
                                  {
                                      throw EngineException("Asset '" + name + "' is a " + asset->typeName() +
                                                            ", not the type asked for.");
                                  }
                                  return Resources::Loaded{std::move(asset), {}};
                              });
}

const FieldList* ScriptableObject::FieldsOf(const std::string& typeName)
{
    return FindType(typeName);
}

std::unique_ptr<ScriptableObject> ScriptableObject::CreateInstance(const std::string& typeName)
{
    const Type* type = FindType(typeName);
    if (!type)
    {
        throw EngineException("Unknown data asset type '" + typeName + "'.");
    }
    std::unique_ptr<ScriptableObject> asset = type->make();
    asset->m_TypeName = type->name;
    // Comes after m_TypeName is set, so OnEnable can read typeName().
    Enable(*asset);
    return asset;
}

std::unique_ptr<ScriptableObject> ScriptableObject::FromJson(const std::string& name,
                                                             std::span<const uint8_t> json)
{
    const std::string origin = "Asset '" + name + "'";
    // It always throws, so the code after a failed check can rely on that check, such as type not
    // being null below.
    auto fail = [&](const std::string& what) { throw EngineException(origin + ": " + what + "."); };
    rapidjson::Document document;
    JsonFile::Parse(document, std::string(json.begin(), json.end()), kMaxJsonBytes, origin);
    if (!document.IsObject())
    {
        fail("the settings must be a JSON object");
    }
    auto typeMember = document.FindMember("type");
    if (typeMember == document.MemberEnd() || !typeMember->value.IsString())
    {
        fail("missing string \"type\"");
    }
    const std::string typeName = Text(typeMember->value);
    const Type* type = FindType(typeName);
    if (!type)
    {
        fail("unknown data asset type '" + typeName + "'");
    }
    // Stays null when the asset has no "fields" key; the defaults of the new object then stand.
    const rapidjson::Value* fields = nullptr;
    for (const auto& member : document.GetObject())
    {
        const std::string key = Text(member.name);
        if (key == "fields")
        {
            if (!member.value.IsObject())
            {
                fail("\"fields\" must be an object");
            }
            fields = &member.value;
        }
        else if (key != "type")
        {
            fail("unknown key \"" + key + "\"");
        }
    }
    std::unique_ptr<ScriptableObject> asset = type->make();
    asset->m_TypeName = type->name;
    asset->SetName(name);
    if (fields)
    {
        // Fields are set in the order of the text. The first bad one throws, and the unique_ptr
        // then discards the half-filled asset before OnEnable could run.
        for (const auto& member : fields->GetObject())
        {
            const std::string fieldName = Text(member.name);
            const FieldInfo* field = type->FindField(fieldName);
            if (!field)
            {
                fail("unknown field '" + fieldName + "'");
            }
            try
            {
                bool hasPaths = false;
                const FieldValue value = FieldJson::Convert(*field, member.value, nullptr, hasPaths);
                if (hasPaths)
                {
                    fail("field '" + fieldName + "': an asset cannot refer to scene objects");
                }
                field->set(*asset, value);
            }
            catch (const EngineException& e)
            {
                const std::string what = e.what();
                // The fail call inside the try block lands here too, its message already complete,
                // and is passed on as it is. Other messages get the asset and field put in front
                // and lose their final dot, since fail adds one: "Expected a number." becomes
                // "Asset 'x': field 'speed': Expected a number."
                if (what.rfind(origin, 0) == 0)
                {
                    throw;
                }
                fail("field '" + fieldName +
                     "': " + (what.ends_with('.') ? what.substr(0, what.size() - 1) : what));
            }
        }
    }
    Enable(*asset);
    return asset;
}

void ScriptableObject::Enable(ScriptableObject& asset)
{
    try
    {
        // A std::exception from OnEnable is logged against the asset and goes no further, so the
        // caller still receives the asset.
        asset.OnEnable();
    }
    catch (const std::exception& e)
    {
        Debug::LogException(e, &asset);
    }
}

}  // namespace Engine
