// TMP_FontAsset: stands in for the font asset of the text-rendering package (TextMesh Pro).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"

namespace Platform
{

// The package's font asset as data: its name and the bytes of its file; headless nothing is
// rasterised. As a built-in resource it is the file "<resource path>.fontasset" (any bytes);
// this class registers that loader with Engine::Resources, so every program that uses the type
// can load it. Owned by whoever made it (the resources, a test).
class TMP_FontAsset final : public ::Engine::Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Object>();
    }

    static constexpr const char* kResourceExtension = ".fontasset";

    explicit TMP_FontAsset(std::string name, std::vector<uint8_t> data = {});
    ~TMP_FontAsset() override;

    const std::vector<uint8_t>& data() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};

}  // namespace Platform
