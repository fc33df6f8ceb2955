// Font: a font asset: its name and the font file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's font asset; headless nothing is rasterised, the bytes are kept as
// loaded. Owned by whoever made it (a resource cache, a test).
class Font final : public Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    explicit Font(std::string name, std::vector<uint8_t> data = {})
        : Object(std::move(name)), m_Data(std::move(data))
    {
    }

    const std::vector<uint8_t>& data() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};

}  // namespace Engine
