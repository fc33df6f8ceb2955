// LuaDebuggerWindow: the deployment gate, the download rules and the logged run.
#include "kestrel/game/LuaDebuggerWindow.h"

#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/shell/CappedBody.h"
#include "kestrel/shell/LuaManager.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using ::Engine::GUI;
using ::Engine::GUILayout;
using VEX::Kestrel::Core::Utility::Text;
using VEX::Kestrel::Engine::Log;
using Crc32 = VEX::Kestrel::Core::Algorithm::Crc32;

// Run and Download both ask this before acting, and the answer is not cached, so each refused
// press logs its own warning.
bool Enabled()
{
    if (ClientConfig::DebuggerEnabled())
    {
        return true;
    }
    Log::Warning(
        "[LuaDebuggerWindow] The Lua console is off: the deployment configuration does not enable the "
        "debugger.");
    return false;
}

std::string Hex8(uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // Digits are filled from the right, lowest four bits first, and untouched places keep their
    // '0': 0x2F puts 'F' at index 7 and '2' at index 6, giving "0000002F".
    for (int i = 7; i >= 0; --i, value >>= 4)
    {
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    }
    return text;
}

}  // namespace

LuaDebuggerWindow::LuaDebuggerWindow() = default;
// Defined here because the header only forward-declares WebRequest, and the unique_ptr needs the
// complete type to delete it.
LuaDebuggerWindow::~LuaDebuggerWindow() = default;

void LuaDebuggerWindow::Run()
{
    if (!Enabled())
    {
        return;
    }
    const uint32_t crc = Crc32::Sum(std::string_view(m_LuaString));
    // The text counts as downloaded only while its checksum equals that of the last download. One
    // edited character turns the source into "typed in the console"; undoing the edit turns it
    // back.
    const std::string source = m_DownloadedCrc && *m_DownloadedCrc == crc
                                   ? "downloaded from " + m_DownloadedFrom
                                   : std::string("typed in the console");
    // Logged before the script runs, so the record exists even if the script never returns.
    Log::Info(Text::Format("[LuaDebuggerWindow] Run {0} bytes of Lua, CRC-32 {1}, {2}.",
                           static_cast<uint64_t>(m_LuaString.size()), Hex8(crc), source));
    LuaManager::Instance()->SafeDoString(m_LuaString);
}

void LuaDebuggerWindow::Download()
{
    // A pending request doubles as the busy flag; it is tested first, so a second press during a
    // download is ignored without a warning.
    if (m_Request || !Enabled())
    {
        return;
    }
    // Both refusals below log this form, which keeps a name or password typed into the URL out of
    // the log.
    const std::string shown = VEX::Kestrel::Core::Asset::Url::WithoutUserInfo(m_Url);
    std::optional<VEX::Kestrel::Core::Asset::Url> url;
    try
    {
        url = VEX::Kestrel::Core::Asset::Url::Parse(m_Url);
    }
    catch (const VEX::Kestrel::Core::FormatException&)
    {
        Log::Warning(Text::Format(
            "[LuaDebuggerWindow] Refused the download URL '{0}': it is not an http or https URL.", shown));
        return;
    }
    if (!url->IsHttpsOrLoopback())
    {
        Log::Warning(Text::Format(
            "[LuaDebuggerWindow] Refused the download URL '{0}': only https or http to a loopback address.",
            shown));
        return;
    }
    // The window keeps its own share of the body, because OnUpdate reads the bytes and the
    // exceeded flag from it once the request is done.
    m_Body = CappedBody::Make(kMaxScriptBytes);
    m_Request = std::make_unique<::Engine::WebRequest>(url->ToString());
    m_Request->SetDownloadHandler(m_Body);
    m_Request->SetTimeout(kTimeoutSeconds);
    // A redirect could leave https or loopback; it is answered as a failure instead.
    m_Request->SetRedirectLimit(0);
    // Captured now because m_Url stays editable while the download runs; the source logged later
    // must be the address really asked.
    m_RequestUrl = url->ToDisplayString();
    m_Request->SendWebRequest();
}

void LuaDebuggerWindow::OnUpdate(float elapseSeconds, float realElapseSeconds)
{
    ScrollableDebuggerWindowBase::OnUpdate(elapseSeconds, realElapseSeconds);
    if (!m_Request || !m_Request->isDone())
    {
        return;
    }
    std::string error;
    // Tested before the request's own result, so an oversized answer is reported as too long
    // whatever that result says.
    if (m_Body->exceeded)
    {
        error = Text::Format("the answer is longer than {0} bytes", static_cast<uint64_t>(kMaxScriptBytes));
    }
    else if (m_Request->result() != ::Engine::WebRequest::Result::Success)
    {
        error = m_Request->error();
    }
    else if (m_Request->responseCode() < 200 || m_Request->responseCode() > 299)
    {
        error = Text::Format("HTTP/1.1 {0}", m_Request->responseCode());
    }
    if (!error.empty())
    {
        Log::Warning("[LuaDebuggerWindow] Web requests error: '" + error + "'.");
    }
    else
    {
        // This replaces the whole console text, including anything typed while the download ran.
        // The checksum is taken from the stored text, so Run recognises it until it is edited.
        m_LuaString.assign(m_Body->body.begin(), m_Body->body.end());
        m_DownloadedCrc = Crc32::Sum(std::string_view(m_LuaString));
        m_DownloadedFrom = m_RequestUrl;
    }
    // Dropped after success and failure alike; until m_Request is null, Download refuses to start
    // another.
    m_Request.reset();
    m_Body.reset();
}

void LuaDebuggerWindow::OnDrawScrollableWindow()
{
    GUI::SetNextControlName(LuaStringControl);
    // The edited text is stored before the buttons are handled, so Run uses what this pass
    // returned. The URL field comes after them, so Download uses the address stored by an earlier
    // pass.
    m_LuaString =
        GUILayout::TextArea(m_LuaString, {GUILayout::ExpandWidth(true), GUILayout::ExpandHeight(true)});
    GUILayout::BeginHorizontal();
    if (GUILayout::Button("Run"))
    {
        Run();
    }
    if (GUILayout::Button("Download"))
    {
        Download();
    }
    GUILayout::EndHorizontal();
    GUILayout::BeginHorizontal();
    GUILayout::Label("Download URL:", {GUILayout::Width(120)});
    GUI::SetNextControlName(UrlControl);
    m_Url = GUILayout::TextField(m_Url);
    GUILayout::EndHorizontal();
}

}  // namespace KTOV_Lumen::Slot
