// Shader: names and ids in two tables that only grow, so ids stay valid across scenes.
#include "kestrel/engine/rendering/Shader.h"

#include <map>
#include <vector>

namespace Engine
{

namespace
{

struct PropertyIds
{
    std::map<std::string, int> ids;
    std::vector<std::string> names{std::string()};
};

PropertyIds& Ids()
{
    static PropertyIds s_Ids;
    return s_Ids;
}

}  // namespace

int Shader::PropertyToID(const std::string& name)
{
    PropertyIds& table = Ids();
    const auto [it, added] = table.ids.emplace(name, static_cast<int>(table.names.size()));
    if (added)
    {
        table.names.push_back(name);
    }
    return it->second;
}

const std::string& Shader::PropertyName(int id)
{
    const PropertyIds& table = Ids();
    return id > 0 && static_cast<size_t>(id) < table.names.size() ? table.names[static_cast<size_t>(id)]
                                                                  : table.names[0];
}

}  // namespace Engine
