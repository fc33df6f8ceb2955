// TextureWebRequest: a file URL read whole and decoded through ImageConversion.
#include "kestrel/engine/web/TextureWebRequest.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "kestrel/engine/rendering/ImageConversion.h"

namespace Engine
{

namespace
{

// Loads an image from a file URL in one blocking call: SendWebRequest strips the scheme, reads the
// file, decodes it and stores the outcome before it returns. Failures go through Fail, which
// records the result and message and leaves the texture unset.
constexpr std::string_view kFileScheme = "file://";

}  // namespace

TextureWebRequest::TextureWebRequest(std::string url) : m_Url(std::move(url)) {}

void TextureWebRequest::SendWebRequest()
{
    if (m_Sent)
    {
        return;
    }
    // Set before any step that can fail, so a failed request stays failed and a second call does
    // not read the file again.
    m_Sent = true;
    if (!m_Url.starts_with(kFileScheme))
    {
        Fail(WebRequest::Result::ConnectionError, "Unsupported protocol");
        return;
    }
    const std::string path = m_Url.substr(kFileScheme.size());
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        Fail(WebRequest::Result::ConnectionError,
             "Cannot connect to destination host (" + path + ": " + std::strerror(errno) + ")");
        return;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    auto texture = std::make_unique<Texture2D>(0, 0);
    if (file.bad() || !ImageConversion::LoadImage(*texture, bytes))
    {
        Fail(WebRequest::Result::DataProcessingError, "Failed to decode the image data");
        return;
    }
    // Up to here the unique_ptr frees the texture when decoding fails.
    m_Texture = Object::Adopt(std::move(texture));
    m_Result = WebRequest::Result::Success;
    m_Done = true;
}

void TextureWebRequest::Fail(WebRequest::Result result, std::string error)
{
    m_Result = result;
    m_Error = std::move(error);
    m_Done = true;
}

}  // namespace Engine
