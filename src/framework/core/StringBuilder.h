// A growable UTF-8 text buffer whose capacity and length count UTF-16 code units, as the
// string-builder cache's size rules are stated in those units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VEX::Kestrel::Core
{

class StringBuilder
{
public:
    explicit StringBuilder(int capacity = 16);

    int Capacity() const { return m_Capacity; }
    int Length() const { return m_Length; }

    // Only 0 is supported: empties the text and keeps the capacity.
    void Clear();

    StringBuilder& Append(std::string_view text);
    StringBuilder& Append(char c);
    StringBuilder& Append(int64_t value);

    const std::string& View() const { return m_Text; }
    std::string ToString() const { return m_Text; }

private:
    void Grow(int64_t needed);

    std::string m_Text;
    int m_Length = 0;
    int m_Capacity = 0;
};

}  // namespace VEX::Kestrel::Core
