// JsonFile: bounded read, then rapidjson's iterative parse (no recursion on deep nesting).
#include "kestrel/engine/object/JsonFile.h"

#include <rapidjson/error/en.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

// Loads text in chunks of up to 64 KiB and turns it into a rapidjson document, reporting failures
// as EngineException. Both steps apply their own byte limit, so text that did not come from
// ReadText is bounded as well.
std::string JsonFile::ReadText(const std::string& path, size_t maxBytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
    {
        throw EngineException("Cannot open '" + path + "': " + std::strerror(errno) + ".");
    }
    std::string text;
    char buffer[65536];
    while (true)
    {
        const size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        if (read == 0)
        {
            break;
        }
        // Tested before appending, so text never grows past the limit; a file of exactly maxBytes
        // passes. With a limit of 100000, 65536 bytes followed by 34465 make 100001 and throw.
        if (text.size() + read > maxBytes)
        {
            throw EngineException("'" + path + "' is larger than the limit of " + std::to_string(maxBytes) +
                                  " bytes.");
        }
        text.append(buffer, read);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(file.get()))
    {
        throw EngineException("Cannot read '" + path + "'.");
    }
    return text;
}

void JsonFile::Parse(rapidjson::Document& document, const std::string& text, size_t maxBytes,
                     const std::string& origin)
{
    if (text.size() > maxBytes)
    {
        throw EngineException(origin + " is larger than the limit of " + std::to_string(maxBytes) +
                              " bytes.");
    }
    // The NaN and Inf flag lets such literals through as numbers, so code needing finite values
    // must check for itself.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag>(text.data(), text.size());
    if (document.HasParseError())
    {
        throw EngineException(origin +
                              " is not valid JSON: " + rapidjson::GetParseError_En(document.GetParseError()) +
                              " (at byte " + std::to_string(document.GetErrorOffset()) + ").");
    }
}

}  // namespace Engine
