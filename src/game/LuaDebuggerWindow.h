// LuaDebuggerWindow: the debugger overlay's Lua console ("Game/Lua"): runs typed or downloaded
// Lua through the Lua host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/game/ScrollableDebuggerWindowBase.h"

namespace Engine
{
class WebRequest;
}

namespace KTOV_Lumen::Slot
{

class CappedBody;

// Runs and downloads only when the deployment configuration enables the debugger
// (ClientConfig::DebuggerEnabled); downloads only from https or loopback http addresses, without
// following redirects, at most kMaxScriptBytes; every run is logged with its size, CRC-32 and
// source. One download at a time. Main thread only.
class LuaDebuggerWindow final : public VEX::Kestrel::Engine::ScrollableDebuggerWindowBase
{
public:
    static constexpr const char* DefaultUrl = "http://127.0.0.1:8000/test.lua";
    static constexpr size_t kMaxScriptBytes = 1024 * 1024;
    static constexpr double kTimeoutSeconds = 30;
    // Control names of the two text fields, for queued input.
    static constexpr const char* LuaStringControl = "LuaDebuggerWindow.LuaString";
    static constexpr const char* UrlControl = "LuaDebuggerWindow.Url";

    LuaDebuggerWindow();
    ~LuaDebuggerWindow() override;

    std::string m_LuaString;
    std::string m_Url = DefaultUrl;

    bool IsDownloading() const { return m_Request != nullptr; }
    // What "Run" and "Download" do.
    void Run();
    void Download();

    // Finishes a download: the answer becomes the console text, or a warning is logged.
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

protected:
    void OnDrawScrollableWindow() override;

private:
    std::unique_ptr<::Engine::WebRequest> m_Request;
    std::shared_ptr<CappedBody> m_Body;
    std::string m_RequestUrl;  // display form, without user information
    std::optional<uint32_t> m_DownloadedCrc;
    std::string m_DownloadedFrom;
};

}  // namespace KTOV_Lumen::Slot
