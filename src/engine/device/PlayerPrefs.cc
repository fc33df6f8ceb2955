// PlayerPrefs: a map of typed values; the file is JSON
//   {"int": {"k": 1}, "float": {"k": 0.5}, "string": {"k": "v"}}
// written through the core's durable AtomicFileWriter.
#include "kestrel/engine/device/PlayerPrefs.h"

#include <sys/stat.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <span>
#include <variant>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/framework/core/AtomicFileWriter.h"

namespace Engine
{

namespace
{

using Value = std::variant<int, float, std::string>;

// Keeps typed settings in one map that mirrors a JSON file and is guarded by one mutex. Public
// operations open a Session, which takes the lock and makes sure the map belongs to the current
// persistent data path, reading the file through ReadFile if not. Setters and deletions change
// memory only; Save turns the map into text with Serialise and writes it to the folder the map was
// loaded from. The mutex is not recursive, so a thread must not open a second Session while it
// holds one.
struct State
{
    std::mutex mutex;
    std::map<std::string, Value> values;
    bool loaded = false;
    // Folder the values belong to, compared with the current path on each use. It is also empty
    // after a load without a path, when the values live in memory only.
    std::string loadedFrom;
};

State& GetState()
{
    static State state;
    return state;
}

// Nothing in memory; the next use loads the file of the persistent data path it then finds.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(
    []
    {
        State& s = GetState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.values.clear();
        s.loaded = false;
        s.loadedFrom.clear();
    });

std::string FilePath(const std::string& folder)
{
    return folder + "/" + PlayerPrefs::kFileName;
}

// Reads the file into values; throws EngineException for an unreadable or corrupt file.
std::map<std::string, Value> ReadFile(const std::string& path)
{
    std::map<std::string, Value> values;
    struct stat info;
    // Only a missing file counts as empty preferences. Other stat failures, such as a denied
    // folder, go on to ReadText instead of passing for a first start.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
    {
        return values;
    }
    const std::string text = JsonFile::ReadText(path, PlayerPrefs::kMaxFileBytes);
    rapidjson::Document document;
    JsonFile::Parse(document, text, PlayerPrefs::kMaxFileBytes, "Preferences file '" + path + "'");
    auto corrupt = [&](const std::string& what)
    { return EngineException("Preferences file '" + path + "' is corrupt: " + what + "."); };
    if (!document.IsObject())
    {
        throw corrupt("not a JSON object");
    }
    for (const auto& section : document.GetObject())
    {
        const std::string kind(section.name.GetString(), section.name.GetStringLength());
        // An unknown section rejects the whole file. The values gathered so far are local, so a
        // throw here or below never leaves a half-read map in the state.
        if (kind != "int" && kind != "float" && kind != "string")
        {
            throw corrupt("unknown section \"" + kind + "\"");
        }
        if (!section.value.IsObject())
        {
            throw corrupt("section \"" + kind + "\" is not an object");
        }
        for (const auto& entry : section.value.GetObject())
        {
            std::string key(entry.name.GetString(), entry.name.GetStringLength());
            // IsInt accepts only numbers that fit a 32-bit int, so 3000000000 in this section
            // makes the file corrupt rather than being cut down.
            if (kind == "int" && entry.value.IsInt())
            {
                values[std::move(key)] = entry.value.GetInt();
            }
            else if (kind == "float" && entry.value.IsNumber())
            {
                values[std::move(key)] = static_cast<float>(entry.value.GetDouble());
            }
            else if (kind == "string" && entry.value.IsString())
            {
                values[std::move(key)] = std::string(entry.value.GetString(), entry.value.GetStringLength());
            }
            else
            {
                throw corrupt("value of \"" + key + "\" is not of type " + kind);
            }
        }
    }
    return values;
}

std::string Serialise(const std::map<std::string, Value>& values)
{
    rapidjson::StringBuffer buffer;
    // By default the writer refuses NaN and infinity, which would leave a key without its value;
    // the flag makes it write them.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        writer(buffer);
    writer.StartObject();
    // The order must match the alternatives of Value, because the position here is compared with
    // value.index(): int is 0, float 1 and string 2. The map holding a = 1 and b = 0.5f becomes
    // {"int":{"a":1},"float":{"b":0.5},"string":{}}, with empty sections still written.
    const char* sections[] = {"int", "float", "string"};
    for (size_t index = 0; index < 3; ++index)
    {
        writer.Key(sections[index]);
        writer.StartObject();
        for (const auto& [key, value] : values)
        {
            if (value.index() != index)
            {
                continue;
            }
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            if (const int* i = std::get_if<int>(&value))
            {
                writer.Int(*i);
            }
            else if (const float* f = std::get_if<float>(&value))
            {
                // Widening to double is exact, so 0.1f appears in the file as 0.10000000149011612,
                // and ReadFile narrows it to a float again.
                writer.Double(static_cast<double>(*f));
            }
            else
            {
                const std::string& s = std::get<std::string>(value);
                writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            }
        }
        writer.EndObject();
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Holds the lock for one operation and loads on first use (again when the persistent data path
// has changed). Entries are logged after the lock is released, so a log callback may use
// the preferences.
class Session
{
public:
    Session() : m_State(GetState()), m_Lock(m_State.mutex)
    {
        const std::string folder = Application::persistentDataPath();
        if (m_State.loaded && m_State.loadedFrom == folder)
        {
            return;
        }
        // Marked as loaded before the file is read, so a failing file is reported once and not
        // read again on every use.
        m_State.loaded = true;
        m_State.loadedFrom = folder;
        // A changed path drops the old folder's values, including changes not yet saved, so Save
        // has to come before the path is switched.
        m_State.values.clear();
        if (folder.empty())
        {
            return;
        }
        try
        {
            m_State.values = ReadFile(FilePath(folder));
        }
        catch (const std::exception& e)
        {
            // Kept for the destructor, since logging here would run log callbacks under the lock.
            // The map stays empty because the assignment above never took place.
            m_Error = std::string(e.what()) + " Starting with empty preferences.";
        }
    }

    ~Session()
    {
        // Released by hand because members are destroyed only after this body has run; without it
        // the log calls below would still hold the mutex, and a callback that uses the preferences
        // would lock it twice.
        m_Lock.unlock();
        if (!m_Error.empty())
        {
            Debug::LogError(m_Error);
        }
        if (!m_Warning.empty())
        {
            Debug::LogWarning(m_Warning);
        }
    }

    State* operator->() { return &m_State; }
    void Error(std::string message) { m_Error = std::move(message); }
    void Warning(std::string message) { m_Warning = std::move(message); }

private:
    State& m_State;
    std::unique_lock<std::mutex> m_Lock;
    std::string m_Error;
    std::string m_Warning;
};

template <class T>
T GetTyped(const std::string& key, T defaultValue)
{
    Session s;
    auto it = s->values.find(key);
    if (it == s->values.end())
    {
        return defaultValue;
    }
    // A stored value of another type is not converted: after SetInt("k", 1), GetFloat("k", 2)
    // answers 2. The result is copied before the Session ends, so it does not depend on the map
    // afterwards.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

void SetValue(const std::string& key, Value value)
{
    Session s;
    s->values[key] = std::move(value);
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value)
{
    SetValue(key, value);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    return GetTyped<int>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value)
{
    SetValue(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    return GetTyped<float>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    SetValue(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    return GetTyped<std::string>(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    Session s;
    return s->values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Session s;
    s->values.erase(key);
}

void PlayerPrefs::DeleteAll()
{
    Session s;
    s->values.clear();
}

bool PlayerPrefs::Save()
{
    Session s;
    // The Session has just matched loadedFrom to the current path, so the values go back to the
    // folder they came from even if the path changes during the write.
    const std::string folder = s->loadedFrom;
    if (folder.empty())
    {
        s.Warning("PlayerPrefs not saved: no persistent data path is set.");
        return false;
    }
    try
    {
        // The lock is held until the write has finished, so the file is one consistent snapshot
        // and other threads' preference calls wait for it.
        const std::string text = Serialise(s->values);
        VEX::Kestrel::Core::AtomicFileWriter(VEX::Kestrel::Core::FileSyncPolicy::Durable)
            .Write(FilePath(folder),
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return true;
    }
    catch (const std::exception& e)
    {
        s.Error(std::string("PlayerPrefs not saved: ") + e.what());
        return false;
    }
}

void PlayerPrefs::Load()
{
    {
        // This lock must end with its block, because the Session below takes the same mutex.
        // Clearing loaded is what makes that Session read the file again even when the path is
        // unchanged.
        std::lock_guard<std::mutex> lock(GetState().mutex);
        GetState().loaded = false;
    }
    Session s;
}

}  // namespace Engine
