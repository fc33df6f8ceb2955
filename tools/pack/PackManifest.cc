// PackManifest: member-by-member reading with checks, then the cross-entry checks.
#include "pack/PackManifest.h"

#include <set>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "pack/SourceFolder.h"

namespace Pack
{

using VEX::Kestrel::Core::FormatException;

namespace
{

// Turns the parsed JSON into a PackManifest and stops at the first problem with a FormatException.
// A Reader wraps one JSON object together with a text saying where it sits, so its typed getters
// can name the faulty member. PackManifest::Parse reads the top level, then walks groups and
// bundles, where ReadBundle calls ReadAsset for each entry. Rules that concern one entry are
// checked as it is read; uniqueness is tracked in sets across all groups, and dependencies are
// checked last, when every asset path is known.
class Reader
{
public:
    Reader(const rapidjson::Value& object, std::string where) : m_Object(object), m_Where(std::move(where))
    {
        // Checked before any lookup, because FindMember may only be called on an object.
        if (!object.IsObject())
        {
            throw FormatException(m_Where + " must be a JSON object.");
        }
    }

    // Null means the member is absent. A member written as JSON null is still found, so the
    // getters reject it as a wrong type instead of using a default.
    const rapidjson::Value* Find(const char* name) const
    {
        const auto it = m_Object.FindMember(name);
        return it == m_Object.MemberEnd() ? nullptr : &it->value;
    }

    std::string Name(const char* name) const { return m_Where + " \"" + name + "\""; }

    // The fallback covers only an absent member; a present empty string is returned as it is.
    std::string String(const char* name, bool required, const std::string& fallback = {}) const
    {
        const rapidjson::Value* v = Find(name);
        if (v == nullptr)
        {
            if (required)
            {
                throw FormatException(Name(name) + " is missing.");
            }
            return fallback;
        }
        if (!v->IsString())
        {
            throw FormatException(Name(name) + " must be a string.");
        }
        // The explicit length keeps a string whole even if it contains a NUL character.
        return std::string(v->GetString(), v->GetStringLength());
    }

    // An absent optional path and one given as "" both come back empty, which callers read as "not
    // set".
    std::string Path(const char* name, bool required) const
    {
        std::string path = String(name, required);
        // An empty path skips this check, so a required one gets the plainer message below.
        if (!path.empty() && !VEX::Kestrel::Core::SafePath::IsRelative(path))
        {
            throw FormatException(Name(name) + ": '" + path +
                                  "' is not a relative path inside the folder (no leading '/', no '..', no "
                                  "backslash, no empty segment).");
        }
        if (required && path.empty())
        {
            throw FormatException(Name(name) + " must not be empty.");
        }
        return path;
    }

    // There is no default: the member must be present. IsInt holds only for integers that fit 32
    // bits, so 1.0 and 3000000000 are both refused.
    int32_t Int(const char* name, int32_t min) const
    {
        const rapidjson::Value* v = Find(name);
        if (v == nullptr)
        {
            throw FormatException(Name(name) + " is missing.");
        }
        if (!v->IsInt() || v->GetInt() < min)
        {
            throw FormatException(Name(name) + " must be an integer of at least " + std::to_string(min) +
                                  ".");
        }
        return v->GetInt();
    }

    // An absent flag counts as false, but 0, 1 or "true" in its place is an error.
    bool Bool(const char* name) const
    {
        const rapidjson::Value* v = Find(name);
        if (v == nullptr)
        {
            return false;
        }
        if (!v->IsBool())
        {
            throw FormatException(Name(name) + " must be true or false.");
        }
        return v->GetBool();
    }

    // Returns null only for an absent optional array. An empty array is returned like any other,
    // so callers that need entries check for that themselves.
    const rapidjson::Value* Array(const char* name, bool required) const
    {
        const rapidjson::Value* v = Find(name);
        if (v == nullptr)
        {
            if (required)
            {
                throw FormatException(Name(name) + " is missing.");
            }
            return nullptr;
        }
        if (!v->IsArray())
        {
            throw FormatException(Name(name) + " must be an array.");
        }
        return v;
    }

    const std::string& Where() const { return m_Where; }

private:
    // A reference into the JSON document, which must stay alive and unchanged while the Reader is
    // used.
    const rapidjson::Value& m_Object;
    std::string m_Where;
};

// The member that is present selects the kind and also gives the source, except for "schemas",
// which leaves the source empty.
PackManifest::Asset ReadAsset(const rapidjson::Value& json, const std::string& where)
{
    Reader r(json, where);
    PackManifest::Asset asset;
    asset.path = r.Path("asset", true);
    // Counts the kind members found. With two of them the later block overwrites the earlier one's
    // values, but the count of 2 then throws, so the mix is not returned.
    int kinds = 0;
    if (r.Find("file") != nullptr)
    {
        asset.kind = PackManifest::AssetKind::File;
        asset.source = r.Path("file", true);
        ++kinds;
    }
    if (r.Find("table") != nullptr)
    {
        asset.kind = PackManifest::AssetKind::Table;
        asset.source = r.Path("table", true);
        ++kinds;
    }
    if (r.Find("mesh") != nullptr)
    {
        asset.kind = PackManifest::AssetKind::Mesh;
        asset.source = r.Path("mesh", true);
        ++kinds;
    }
    if (r.Find("schemas") != nullptr)
    {
        // False is refused because the member's presence alone selects the kind.
        if (!r.Bool("schemas"))
        {
            throw FormatException(r.Name("schemas") + " must be true when given.");
        }
        asset.kind = PackManifest::AssetKind::Schemas;
        ++kinds;
    }
    if (kinds != 1)
    {
        throw FormatException(where +
                              " must have exactly one of \"file\", \"table\", \"schemas\" or \"mesh\".");
    }
    // Whether a dependency exists is left to Parse, since it may sit in a bundle not read yet.
    if (const rapidjson::Value* deps = r.Array("dependencies", false))
    {
        for (const rapidjson::Value& dep : deps->GetArray())
        {
            // The type test must come first, as GetString requires a string value.
            if (!dep.IsString() || !VEX::Kestrel::Core::SafePath::IsRelative(dep.GetString()))
            {
                throw FormatException(r.Name("dependencies") + " must hold asset paths.");
            }
            asset.dependencies.emplace_back(dep.GetString(), dep.GetStringLength());
        }
    }
    return asset;
}

PackManifest::Bundle ReadBundle(const rapidjson::Value& json, const std::string& where)
{
    Reader r(json, where);
    PackManifest::Bundle bundle;
    bundle.path = r.String("path", true);
    if (!PackManifest::IsResourcePath(bundle.path))
    {
        throw FormatException(
            r.Name("path") + ": '" + bundle.path +
            "' is not a usable resource path (a relative path of letters, digits, '-', '_', "
            "'.' and '/', not \"index\" or \"remote_index\").");
    }
    bundle.installer = r.Bool("installer");
    bundle.scripts = r.Bool("scripts");
    if (const rapidjson::Value* assets = r.Array("assets", false))
    {
        size_t i = 0;
        for (const rapidjson::Value& asset : assets->GetArray())
        {
            // Entries are numbered from 0 in messages, so the first one is "asset 0".
            bundle.assets.push_back(ReadAsset(asset, where + " asset " + std::to_string(i++)));
        }
    }
    // A scripts bundle may list no assets, because its content comes from the scripts folder.
    if (bundle.assets.empty() && !bundle.scripts)
    {
        throw FormatException(where + " has no assets.");
    }
    return bundle;
}

}  // namespace

// Counts digits since the last dot and closes a component at each dot. "1.0" passes; "1" has too
// few components, "1..0" fails at the second dot, and "1.0." ends with no digits. Nine digits
// reach at most 999999999, below the 32-bit limit of 2147483647; leading zeros count towards the
// nine.
bool PackManifest::IsVersion(const std::string& text)
{
    int components = 0;
    size_t digits = 0;
    for (char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            if (++digits > 9)
            {
                return false;  // every component fits a 32-bit integer
            }
        }
        else if (c == '.' && digits > 0)
        {
            ++components;
            digits = 0;
        }
        else
        {
            return false;
        }
    }
    if (digits == 0)
    {
        return false;
    }
    ++components;
    return components >= 2 && components <= 4;
}

// Only the exact names "index" and "remote_index" are reserved, so "common/index" passes. The
// final test wraps the path in slashes so that one search finds a "." segment at the start, middle
// or end: "./a" becomes "/./a/", while "a.b" is untouched.
bool PackManifest::IsResourcePath(const std::string& path)
{
    if (!VEX::Kestrel::Core::SafePath::IsRelative(path) || path == "index" || path == "remote_index")
    {
        return false;
    }
    for (char c : path)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.' || c == '/';
        if (!ok)
        {
            return false;
        }
    }
    // "." segments would give a second name for the same file.
    return ("/" + path + "/").find("/./") == std::string::npos;
}

// For a manifest that came from Parse, the platform is one of three, so the result is "Unknown",
// "Android" or "iOS".
std::string PackManifest::VersionFolder() const
{
    return platform == "Standalone" ? "Unknown" : platform;
}

PackManifest PackManifest::Parse(const rapidjson::Value& json, const std::string& origin)
{
    Reader r(json, origin);
    PackManifest m;
    m.platform = r.String("platform", true);
    if (m.platform != "Standalone" && m.platform != "Android" && m.platform != "iOS")
    {
        throw FormatException(r.Name("platform") + " must be \"Standalone\", \"Android\" or \"iOS\".");
    }
    m.bundleVersion = r.String("bundleVersion", true);
    m.forceUpgradeAppVersion = r.String("forceUpgradeAppVersion", true);
    // Pairs each name with a pointer to its value, so both versions go through the same check and
    // message without being copied.
    for (const auto& [name, value] : {std::pair{"bundleVersion", &m.bundleVersion},
                                      std::pair{"forceUpgradeAppVersion", &m.forceUpgradeAppVersion}})
    {
        if (!IsVersion(*value))
        {
            throw FormatException(r.Name(name) + " must be a dotted version of two to four numbers, not '" +
                                  *value + "'.");
        }
    }
    m.appBundleVersion = r.Int("appBundleVersion", 0);
    m.internalAssetVersion = r.Int("internalAssetVersion", 1);
    m.settings = r.Path("settings", true);
    m.firstScene = r.Path("firstScene", true);
    m.installerFolder = r.Path("installerFolder", false);
    m.resources = r.Path("resources", false);
    m.scripts = r.Path("scripts", false);

    if (const rapidjson::Value* tables = r.Array("builtinTables", false))
    {
        size_t i = 0;
        for (const rapidjson::Value& t : tables->GetArray())
        {
            Reader tr(t, origin + " builtinTables " + std::to_string(i++));
            m.builtinTables.push_back({tr.Path("resource", true), tr.Path("source", true)});
        }
    }

    const rapidjson::Value* groups = r.Array("groups", true);
    // These sets live outside the loops, so an id or path repeated in a different group is caught
    // as well.
    std::set<int32_t> groupIds;
    std::set<std::string> bundlePaths;
    std::set<std::string> assetPaths;
    int scriptBundles = 0;
    size_t gi = 0;
    for (const rapidjson::Value& g : groups->GetArray())
    {
        const std::string where = origin + " group " + std::to_string(gi++);
        Reader gr(g, where);
        Group group;
        group.id = gr.Int("id", 0);
        if (!groupIds.insert(group.id).second)
        {
            throw FormatException(where + ": the group id " + std::to_string(group.id) + " is used twice.");
        }
        const rapidjson::Value* bundles = gr.Array("bundles", true);
        size_t bi = 0;
        for (const rapidjson::Value& b : bundles->GetArray())
        {
            Bundle bundle = ReadBundle(b, where + " bundle " + std::to_string(bi++));
            if (!bundlePaths.insert(bundle.path).second)
            {
                throw FormatException(where + ": the bundle path '" + bundle.path + "' is used twice.");
            }
            scriptBundles += bundle.scripts ? 1 : 0;
            for (const Asset& asset : bundle.assets)
            {
                // Dependencies name an asset by path alone, so one path must mean one asset across
                // all bundles.
                if (!assetPaths.insert(asset.path).second)
                {
                    throw FormatException(where + ": the asset path '" + asset.path + "' is used twice.");
                }
            }
            // The move comes last, since the checks above still read the bundle's path and assets.
            group.bundles.push_back(std::move(bundle));
        }
        // An empty "bundles" array passes the type check and is refused here.
        if (group.bundles.empty())
        {
            throw FormatException(where + " has no bundles.");
        }
        m.groups.push_back(std::move(group));
    }
    if (m.groups.empty())
    {
        throw FormatException(r.Name("groups") + " must list at least one group.");
    }
    // With a scripts folder, zero or two marked bundles fail; without one, a single marked bundle
    // already fails.
    if (m.scripts.empty() ? scriptBundles != 0 : scriptBundles != 1)
    {
        throw FormatException(
            origin + ": with \"scripts\" exactly one bundle is marked \"scripts\", without it none.");
    }
    // A second pass is needed because an asset in group 0 may depend on one in group 1, whose path
    // is not in the set while group 0 is being read.
    for (const Group& group : m.groups)
    {
        for (const Bundle& bundle : group.bundles)
        {
            for (const Asset& asset : bundle.assets)
            {
                for (const std::string& dep : asset.dependencies)
                {
                    if (dep == asset.path)
                    {
                        throw FormatException(origin + ": the asset '" + asset.path + "' depends on itself.");
                    }
                    if (assetPaths.count(dep) == 0)
                    {
                        throw FormatException(origin + ": the asset '" + asset.path + "' depends on '" + dep +
                                              "', which no bundle holds.");
                    }
                }
            }
        }
    }
    return m;
}

}  // namespace Pack
