// JsonFile: reads a JSON file with a size limit and parses it with the iterative parser.
#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace Engine
{

// The engine's one way into JSON files (scenes, preferences). Errors are EngineException
// messages that name the file.
class JsonFile
{
public:
    JsonFile() = delete;

    // The whole file; throws when it is missing, unreadable or larger than maxBytes.
    static std::string ReadText(const std::string& path, size_t maxBytes);
    // Parses text (at most maxBytes) into document; `origin` names the source in messages.
    static void Parse(rapidjson::Document& document, const std::string& text, size_t maxBytes,
                      const std::string& origin);
};

}  // namespace Engine
