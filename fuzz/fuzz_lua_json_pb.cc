// Fuzz target: a Lua chunk calling rapidjson.decode and encode (first byte even) or pb.decode and
// encode on a config table (first byte odd) with the rest of the input.
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzInput.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/PbModule.h"
#include "kestrel/script/RapidjsonModule.h"

namespace
{

// Builds one Lua environment on first use and keeps it for the whole process, so that module and
// descriptor loading is paid for once. Each run then stores its input in the global INPUT and
// calls FromJson or FromPb on it. Globals and heap therefore carry over between runs.
Script::LuaEnv& Env()
{
    static Script::LuaEnv* env = []
    {
        auto* e = new Script::LuaEnv();
        e->AddBuildin("rapidjson", &luaopen_rapidjson);
        e->AddBuildin("pb", &luaopen_pb);
        std::ifstream in(KESTREL_DESCRIPTOR_SET, std::ios::binary);
        e->SetGlobal("DESC", std::string(std::istreambuf_iterator<char>(in), {}));
        e->DoString(R"(
            json = require('rapidjson')
            pb = require('pb')
            assert(pb.load(DESC))
            function FromJson(text)
              local v = json.decode(text)
              if v ~= nil then pcall(json.encode, v) end
            end
            function FromPb(bytes)
              local ok, v = pcall(pb.decode, 'rawdata.text_basic_conf', bytes)
              if ok and v then pcall(pb.encode, 'rawdata.text_basic_conf', v) end
            end)");
        return e;
    }();
    return *env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    Script::LuaEnv& env = Env();
    // Handing the bytes over as a string value, not as script source, keeps quotes, newlines and
    // zero bytes in them from changing the chunk.
    env.SetGlobal("INPUT", std::string(KestrelFuzz::Text(data + 1, size - 1)));
    try
    {
        env.DoString(data[0] % 2 == 0 ? "FromJson(INPUT)" : "FromPb(INPUT)");
    }
    catch (const Script::LuaException&)
    {
    }
    // A small collection step per run helps spread the cost of freeing garbage in the long-lived
    // environment.
    env.DoString("collectgarbage('step', 0)");
    return 0;
}
