// Fuzz target: PNG decoding into a texture.
#include "FuzzInput.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::Texture2D texture(2, 2);
    Engine::ImageConversion::LoadImage(texture, KestrelFuzz::Bytes(data, size));
    return 0;
}
