// Material: a shader name with a bag of named properties and keywords, as renderers hold them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector4.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Shader.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

// Stands for the engine's material; there are no shaders, so a property exists once it is set
// and HasProperty answers for any kind. Reading a property that is not set (or is set as another
// kind) gives zero, transparent black, a zero vector or null. Made from code and owned by whoever
// made it (a renderer owns the instance copies it makes). Main thread only.
class Material final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    static constexpr int kGeometryQueue = 2000;

    explicit Material(std::string shaderName);
    // Same shader, queue, properties and keywords (textures by reference); named as the source.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::string& shaderName() const { return m_ShaderName; }
    void SetShaderName(std::string shaderName) { m_ShaderName = std::move(shaderName); }
    int renderQueue() const { return m_RenderQueue; }
    void SetRenderQueue(int queue) { m_RenderQueue = queue; }

    void SetFloat(const std::string& property, float value) { m_Floats[property] = value; }
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int value) { m_Ints[property] = value; }
    int GetInt(const std::string& property) const;
    void SetColor(const std::string& property, Color value) { m_Colors[property] = value; }
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, Vector4 value) { m_Vectors[property] = value; }
    Vector4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, Texture2D* texture) { m_Textures[property] = texture; }
    // Null when not set or when the texture has been destroyed.
    Texture2D* GetTexture(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    // The same, by the ids of Shader::PropertyToID.
    void SetFloat(int id, float value) { SetFloat(Shader::PropertyName(id), value); }
    float GetFloat(int id) const { return GetFloat(Shader::PropertyName(id)); }
    void SetTexture(int id, Texture2D* texture) { SetTexture(Shader::PropertyName(id), texture); }
    Texture2D* GetTexture(int id) const { return GetTexture(Shader::PropertyName(id)); }

    void EnableKeyword(const std::string& keyword) { m_Keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { m_Keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return m_Keywords.count(keyword) != 0; }
    // The enabled keywords, sorted.
    std::vector<std::string> shaderKeywords() const { return {m_Keywords.begin(), m_Keywords.end()}; }

private:
    std::string m_ShaderName;
    int m_RenderQueue = kGeometryQueue;
    std::map<std::string, float> m_Floats;
    std::map<std::string, int> m_Ints;
    std::map<std::string, Color> m_Colors;
    std::map<std::string, Vector4> m_Vectors;
    std::map<std::string, Ref<Texture2D>> m_Textures;
    std::set<std::string> m_Keywords;
};

}  // namespace Engine
