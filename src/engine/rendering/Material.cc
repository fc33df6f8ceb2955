// Material: lookups that fall back to the zero value of their kind.
#include "kestrel/engine/rendering/Material.h"

namespace Engine
{

namespace
{

// Each kind of property has its own map, and a getter searches only the map of its kind through
// Lookup. One name can therefore hold a float and a colour at once, and setting one leaves the
// other.
template <class V>
V Lookup(const std::map<std::string, V>& values, const std::string& property, V fallback)
{
    const auto it = values.find(property);
    return it == values.end() ? fallback : it->second;
}

}  // namespace

// The base is initialised before the members, so it reads the name before the move takes it.
Material::Material(std::string shaderName) : Object(shaderName), m_ShaderName(std::move(shaderName)) {}

Material::Material(const Material& source)
    : Object(source.name()),
      m_ShaderName(source.m_ShaderName),
      m_RenderQueue(source.m_RenderQueue),
      m_Floats(source.m_Floats),
      m_Ints(source.m_Ints),
      m_Colors(source.m_Colors),
      m_Vectors(source.m_Vectors),
      m_Textures(source.m_Textures),
      m_Keywords(source.m_Keywords)
{
}

float Material::GetFloat(const std::string& property) const
{
    return Lookup(m_Floats, property, 0.0f);
}

int Material::GetInt(const std::string& property) const
{
    return Lookup(m_Ints, property, 0);
}

Color Material::GetColor(const std::string& property) const
{
    return Lookup(m_Colors, property, Color{0, 0, 0, 0});
}

Vector4 Material::GetVector(const std::string& property) const
{
    return Lookup(m_Vectors, property, Vector4{});
}

Texture2D* Material::GetTexture(const std::string& property) const
{
    return Lookup(m_Textures, property, Ref<Texture2D>()).Get();
}

// Presence is what counts, not the value: a texture set to null, or destroyed since, still has its
// entry and gives true.
bool Material::HasProperty(const std::string& property) const
{
    return m_Floats.count(property) || m_Ints.count(property) || m_Colors.count(property) ||
           m_Vectors.count(property) || m_Textures.count(property);
}

}  // namespace Engine
