// The members the Lua host, the config tables, the table and text services and the signed
// requests name for Lua, each looked up in the host's VM with every library's exports installed;
// and a few of them used as a game script uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/NetworkManager.h"
#include "kestrel/script/ClassInfo.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/ObjectBox.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/TableManager.h"
#include "support/EngineTest.h"

namespace
{

using KTOV_Lumen::Slot::AllTypes;

// Where a list's members are looked up (a Lua expression: an object or a class table) and the
// members, as the lists give them.
struct Surface
{
    const char* where;
    std::vector<const char*> members;
};

const std::vector<Surface>& Surfaces()
{
    static const std::vector<Surface> s_Surfaces = {
        // The Lua host.
        {"CS.LuaManager", {"Instance", "LuaScriptsFolder", "LuaFileRenameSuffix", "LuaFileListFileName"}},
        {"CS.LuaManager.Instance",
         {"GetLuaEnv", "OnInit", "LoadLuaScripts", "LoadScript", "ReloadScript", "SafeDoString", "StartGame",
          "StartHotfix", "StopHotfix", "Restart", "Dispose", "luaEnv", "HasGameStart", "AssetbundleName"}},
        // The config tables, each message under its generated property names.
        {"CS.rawdata.asset()", {"Id", "Path", "ToByteArray"}},
        {"CS.rawdata.asset_conf()", {"Assets", "ToByteArray"}},
        {"CS.rawdata.text()", {"Comment", "Content", "Id"}},
        {"CS.rawdata.text_conf()", {"Texts"}},
        {"CS.rawdata.text_basic()", {"Comment", "Content", "Id"}},
        {"CS.rawdata.text_basic_conf()", {"TextBasics"}},
        {"CS.rawdata.text_card()", {"Content", "Id", "Name"}},
        {"CS.rawdata.text_card_conf()", {"TextCards"}},
        {"CS.rawdata.activity()", {"CoverAssetid", "CoverGroupid", "Id"}},
        {"CS.rawdata.activity_conf()", {"Activitys"}},
        {"CS.rawdata.machine()",
         {"BigIconAssetid", "CoverAssetid", "CoverGroupid", "Id", "LoadingIconAssetid",
          "LoadingPrefabAssetid", "MachineGroupid", "MachineName", "PaylineTable", "Type",
          "UsedPaylineArray"}},
        {"CS.rawdata.machine_conf()", {"Machines"}},
        // The table manager and the texts by id.
        {"TABLES", {"AssetManager", "RefPoolManager", "AssetRootDir", "LoadTable", "GetTable"}},
        {"CS.TextManager(TABLES)", {"GetText", "SetTextById"}},
        // The signed requests and the byte and text conversions.
        {"NETWORK",
         {"CreateKTOV_LumenHTTPRequest", "GetTimeStamp", "EncryptData", "DecryptData", "GetLoginSign",
          "GetDataSign", "GetLogSign", "GetStrHeaders", "ToSha256Str", "ToKtovBase64", "Hex2Char",
          "networkSlowThrehold", "timeoutThrehold"}},
        {"CS.KTOV_Lumen.Slot.SendMessageType", {"Login", "Data", "Log"}},
        {"NETWORK:CreateKTOV_LumenHTTPRequest('{}', CS.KTOV_Lumen.Slot.SendMessageType.Log, 0, '', nil, nil, "
         "'http://127.0.0.1:1/log', nil, nil, 'key')",
         {"LuaCallback", "jsonString", "url", "messageType"}},
        {"CS.DataUtils",
         {"CopyBytes", "StringToBytes", "StringToUTFBytes", "BytesToString", "HttpGetInfo",
          "GetBundleEncryptData"}},
    };
    return s_Surfaces;
}

class LuaSurfaceTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        DataUtils::SetSignPrefix("ktov");
        DataUtils::SetLogSignText("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C");
        DataUtils::SetScriptKey(std::vector<uint8_t>(DataUtils::kScriptKeyLength, 0x5A));
        // As the composition root does: the host's VM gets every library's exports.
        AllTypes::Install();
        env = LuaManager::Instance()->luaEnv;
        ASSERT_NE(env, nullptr);
        ::Engine::GameObject* app = ::Engine::GameObject::Create("App");
        env->SetGlobal("NETWORK", app->AddComponent<KTOV_Lumen::Slot::NetworkManager>());
        env->SetGlobal("TABLES", app->AddComponent<TableManager>());
    }

    void TearDown() override
    {
        env.reset();
        LuaManager::SetEnvInitializer(nullptr);
        DataUtils::ClearDeploymentSettings();
        EngineTest::TearDown();
    }

    // Whether `member` is bound where the expression leads: a member of the object's class or of
    // its bases, a name its indexer answers, or a function, value or property of a class table.
    bool IsBound(const std::string& where, const std::string& member)
    {
        // A place that cannot be reached binds none of its members.
        std::vector<Script::LuaValue> found =
            env->DoString("local ok, v = pcall(function() return " + where + " end)\nreturn ok and v or nil");
        if (found.empty() || found.at(0).IsNil())
        {
            return false;
        }
        lua_State* L = env->L();
        const int top = lua_gettop(L);
        found.at(0).PushTo(L);
        bool bound = false;
        if (Script::ObjectBox* box = Script::ObjectBox::At(L, -1))
        {
            for (const Script::ClassInfo* c = box->cls; c != nullptr && !bound; c = c->base)
            {
                for (int table : {c->methods, c->getters})
                {
                    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
                    lua_pushlstring(L, member.data(), member.size());
                    bound = bound || lua_rawget(L, -2) != LUA_TNIL;
                    lua_pop(L, 2);
                }
            }
        }
        lua_settop(L, top);
        if (!bound)
        {
            env->SetGlobal("PROBE_MEMBER", member);
            bound = env->DoString("local ok, v = pcall(function() return (" + where +
                                  ")[PROBE_MEMBER] end)\nreturn ok and v ~= nil")
                        .at(0)
                        .As<bool>();
        }
        return bound;
    }

    std::string Eval(const std::string& chunk) { return env->DoString(chunk).at(0).As<std::string>(); }

    std::shared_ptr<Script::LuaEnv> env;
};

TEST_F(LuaSurfaceTest, EveryListedMemberIsBound)
{
    std::vector<std::string> missing;
    for (const Surface& surface : Surfaces())
    {
        for (const char* member : surface.members)
        {
            if (!IsBound(surface.where, member))
            {
                missing.push_back(std::string(surface.where) + " " + member);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST_F(LuaSurfaceTest, AScriptReadsTheHostTheConversionsAndTheKey)
{
    EXPECT_EQ(
        Eval("local M = CS.LuaManager\n"
             "return M.LuaScriptsFolder .. ' ' .. M.LuaFileRenameSuffix .. ' ' .. M.LuaFileListFileName .. "
             "' ' .. tostring(M.Instance.HasGameStart) .. ' [' .. M.Instance.AssetbundleName .. '] ' .. "
             "tostring(rawequal(M.Instance:GetLuaEnv(), M.Instance.luaEnv))"),
        "Assets/LuaScripts .bytes list.txt false [] true");
    EXPECT_EQ(Eval("local t = CS.DataUtils.HttpGetInfo('a=1&b=two&a=3&c')\n"
                   "return t.a .. t.b .. tostring(t.c) .. tostring(CS.DataUtils.HttpGetInfo(''))"),
              "1twonilnil");
    EXPECT_EQ(Eval("return '[' .. CS.DataUtils.BytesToString('\\u{3000}abc\\u{A0}') .. ']'"), "[abc]");
    EXPECT_EQ(Eval("return CS.DataUtils.CopyBytes('abcde', 1, 'XYZ', 1, 2)"), "aYZde");
    EXPECT_NE(Eval("local ok, e = pcall(CS.DataUtils.CopyBytes, 'ab', 1, 'XYZ', 0, 2)\nreturn tostring(e)")
                  .find("out of the range of valid values"),
              std::string::npos);
    // The script key: 31 bytes, a new string each call.
    EXPECT_EQ(
        Eval("local k = CS.DataUtils.GetBundleEncryptData()\n"
             "return #k .. ' ' .. k:byte(1) .. ' ' .. tostring(k == CS.DataUtils.GetBundleEncryptData())"),
        "31 90 true");
    EXPECT_EQ(Eval("return NETWORK:GetStrHeaders({['Content-Type'] = 'text/plain', Age = '3'})"),
              "Age#3;Content-Type#text/plain;");
}

TEST_F(LuaSurfaceTest, ScriptsMayDisposeAndRestartTheHostFromInsideTheVm)
{
    LuaManager* host = LuaManager::Instance();
    host->SafeDoString("CS.LuaManager.Instance:Restart()");
    ASSERT_NE(host->luaEnv, nullptr);
    EXPECT_NE(host->luaEnv, env) << "a new VM";
    EXPECT_EQ(host->luaEnv->DoString("return CS.LuaManager.LuaScriptsFolder").at(0).As<std::string>(),
              "Assets/LuaScripts");
    host->SafeDoString("CS.LuaManager.Instance:Dispose()");
    EXPECT_EQ(host->luaEnv, nullptr);

    // The VM as a field: its own value keeps it, nil drops it.
    host->InitLuaEnv();
    const std::shared_ptr<Script::LuaEnv> vm = host->luaEnv;
    host->SafeDoString("local host = CS.LuaManager.Instance\nhost.luaEnv = host:GetLuaEnv()");
    EXPECT_EQ(host->luaEnv, vm);
    host->SafeDoString("CS.LuaManager.Instance.luaEnv = nil");
    EXPECT_EQ(host->luaEnv, nullptr);
    EXPECT_TRUE(Entries(::Engine::LogType::Exception).empty());
}

}  // namespace
