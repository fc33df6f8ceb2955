// ResponseData: the result of a WebManager request as the Lua callback receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KTOV_Lumen::Slot
{

// The body as bytes (data) or as text (text), by the request's response type, or the error text
// of the last attempt when every attempt failed (error); the other members stay null.
class ResponseData
{
public:
    ResponseData() = default;
    explicit ResponseData(std::vector<uint8_t> data) : m_Data(std::move(data)) {}
    explicit ResponseData(std::string text) : m_Text(std::move(text)) {}

    const std::optional<std::vector<uint8_t>>& data() const { return m_Data; }
    void SetData(std::optional<std::vector<uint8_t>> value) { m_Data = std::move(value); }
    const std::optional<std::string>& text() const { return m_Text; }
    void SetText(std::optional<std::string> value) { m_Text = std::move(value); }

    std::optional<std::string> error;

private:
    std::optional<std::vector<uint8_t>> m_Data;
    std::optional<std::string> m_Text;
};

}  // namespace KTOV_Lumen::Slot
