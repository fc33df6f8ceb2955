// TextAsset: an asset of text or raw bytes loaded from an asset bundle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Scripts, tables and plain text as the engine hands them over: the bytes as stored and the same
// bytes as a string. Made by the engine when a bundle's asset is loaded; owned by the engine.
class TextAsset final : public Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property(
             "text", +[](const TextAsset& a) { return a.text(); })
            .Property(
                "bytes", +[](const TextAsset& a) { return a.bytes(); });
    }

    const std::string& text() const { return m_Text; }
    const std::vector<uint8_t>& bytes() const { return m_Bytes; }

private:
    friend class AssetBundleStore;
    friend class Resources;

    TextAsset(std::string name, std::vector<uint8_t> bytes)
        : Object(std::move(name)), m_Text(bytes.begin(), bytes.end()), m_Bytes(std::move(bytes))
    {
    }

    std::string m_Text;
    std::vector<uint8_t> m_Bytes;
};

}  // namespace Engine
