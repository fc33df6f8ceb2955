// TextureWebRequest: a GET whose body is decoded into a texture, for images in the app's storage.
#pragma once

#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/web/WebRequest.h"

namespace Engine
{

// Stands for the engine's texture web request (a request with a texture download handler). Only
// "file://" URLs are served headless (the engine reads those itself, not over the network): the
// file is read and decoded when the request is sent, so it is done from then on. Any other
// scheme, a missing or unreadable file, is a connection error; a body that is not a whole PNG
// file is a data-processing error. The texture is the engine's (Object::Adopt). Main thread only.
class TextureWebRequest
{
public:
    explicit TextureWebRequest(std::string url);

    const std::string& url() const { return m_Url; }
    // Sent once; later calls do nothing.
    void SendWebRequest();
    bool isDone() const { return m_Done; }
    WebRequest::Result result() const { return m_Result; }
    // Empty while in progress and on success.
    const std::string& error() const { return m_Error; }
    // The decoded texture once done with success; null otherwise.
    Texture2D* texture() const { return m_Texture.Get(); }

private:
    void Fail(WebRequest::Result result, std::string error);

    std::string m_Url;
    bool m_Sent = false;
    bool m_Done = false;
    WebRequest::Result m_Result = WebRequest::Result::InProgress;
    std::string m_Error;
    Ref<Texture2D> m_Texture;
};

}  // namespace Engine
