// NetworkManager: the app root's component for the game server's HTTP endpoints (signed Login,
// Data and Log requests, replies handed to Lua) and for analytics: the launch funnel.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/fwd.h>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/online/KTOV_LumenHTTPRequest.h"
#include "kestrel/online/SendMessageType.h"

namespace KTOV_Lumen::Slot
{

// The keys and texts mixed into bodies and signatures are deployment settings (DataUtils). The
// body scrambling is what the game server speaks, not protection: confidentiality needs TLS. The
// component neither sends, retries nor queues: the scripts send the request it returns, and its
// handlers run on the main thread when the HTTP client finishes it.
// The analytics half passes Lua's events to the analytics SDK, builds the device/app/user log
// block, makes request and session ids, and reports the launch funnel: one "gameload" event per
// launch step, with the files downloaded since the batch start and the time since the previous
// step. Main thread only.
class NetworkManager : public Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using Span = std::span<const uint8_t>;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("networkSlowThrehold", &NetworkManager::networkSlowThrehold)
            .Field("timeoutThrehold", &NetworkManager::timeoutThrehold)
            .Method("CreateKTOV_LumenHTTPRequest", &NetworkManager::CreateKTOV_LumenHTTPRequest)
            .Method(
                "GetTimeStamp", +[](NetworkManager&) { return NetworkManager::GetTimeStamp(); })
            .Method(
                "EncryptData", +[](NetworkManager&, Span b) { return NetworkManager::EncryptData(b); })
            .Method(
                "DecryptData", +[](NetworkManager&, Span b) { return NetworkManager::DecryptData(b); })
            .Method(
                "GetLoginSign",
                +[](NetworkManager&, Span b, int64_t t) { return NetworkManager::GetLoginSign(b, t); })
            .Method(
                "GetDataSign", +[](NetworkManager&, Span b, int64_t offset, const std::string& token)
                               { return NetworkManager::GetDataSign(b, offset, token); })
            .Method(
                "GetLogSign", +[](NetworkManager&, Span b, const std::string& nonce)
                              { return NetworkManager::GetLogSign(b, nonce); })
            .Method(
                "ToSha256Str", +[](NetworkManager&, Span b) { return NetworkManager::ToSha256Str(b); })
            .Method(
                "ToKtovBase64",
                +[](NetworkManager&, const std::string& s) { return NetworkManager::ToKtovBase64(s); })
            .Method(
                "Hex2Char",
                +[](NetworkManager&, const std::string& s, int i) { return NetworkManager::Hex2Char(s, i); })
            // A Lua table has no order: its headers (name -> first value) go in name order.
            .Method(
                "GetStrHeaders",
                +[](NetworkManager&, const std::map<std::string, std::string>& headers)
                {
                    std::vector<std::pair<std::string, std::vector<std::string>>> list;
                    for (const auto& [name, value] : headers)
                    {
                        list.push_back({name, {value}});
                    }
                    return NetworkManager::GetStrHeaders(list);
                })
            .Method("SendTgaLoginLogData", &NetworkManager::SendTgaLoginLogData)
            .Method("StartDownLoadInfo", &NetworkManager::StartDownLoadInfo)
            .Method("AddDownLoadInfo", &NetworkManager::AddDownLoadInfo)
            .Method("SendNotificationData", &NetworkManager::SendNotificationData)
            .Method("SendConversionDataSuccessData", &NetworkManager::SendConversionDataSuccessData)
            .Method("CreateSSIDForName", &NetworkManager::CreateSSIDForName)
            .Method("CreateLoginSSID", &NetworkManager::CreateLoginSSID)
            .Method("SendTgaLog", &NetworkManager::SendTgaLog)
            .Method("SendTgaTrackData", &NetworkManager::SendTgaTrackData)
            .Method("SendTgaTrackFirstEventData", &NetworkManager::SendTgaTrackFirstEventData)
            .Method("SendTgaTrackUpdateEventData", &NetworkManager::SendTgaTrackUpdateEventData)
            .Method("SendTgaTrackOverWriteEventData", &NetworkManager::SendTgaTrackOverWriteEventData)
            .Method("SetTgaSuperPropertiesData", &NetworkManager::SetTgaSuperPropertiesData)
            .Method("ClearTgaSuperPropertiesData", &NetworkManager::ClearTgaSuperPropertiesData)
            .Method("TgaLogot", &NetworkManager::TgaLogot)
            .Method("UpdateAccountId", &NetworkManager::UpdateAccountId)
            .Method("GetPresetProperty", &NetworkManager::GetPresetProperty)
            .Method("GetDeviceInfo", &NetworkManager::GetDeviceInfo)
            .Method("checkExistAppStatus", &NetworkManager::checkExistAppStatus)
            .Method("GetLogApps", &NetworkManager::GetLogApps)
            .Method("GetLogVpn", &NetworkManager::GetLogVpn)
            .Method("GetLogEmulator", &NetworkManager::GetLogEmulator)
            .Method("InitLogData", &NetworkManager::InitLogData)
            .Method("GetLogData", &NetworkManager::GetLogData)
            .Method("GetRequestID", &NetworkManager::GetRequestID)
            .Method("GetLoginLastCost", &NetworkManager::GetLoginLastCost)
            .Method("SendSplunkLog", &NetworkManager::SendSplunkLog)
            .Method("LuaSendSplunkLog", &NetworkManager::LuaSendSplunkLog)
            .Method("SendLoginLogData", &NetworkManager::SendLoginLogData)
            .Method("SendTgaAttrackingData", &NetworkManager::SendTgaAttrackingData);
    }

    // Milliseconds: since 1970 UTC for the wall clock, since an arbitrary start for the
    // monotonic one that measures durations.
    using TimeSource = std::function<int64_t()>;

    NetworkManager();
    ~NetworkManager() override;

    // (request-state name "Error", "Aborted", "ConnectionTimedOut" or "TimedOut"; request key).
    using RequestFailureHandler =
        std::function<void(const std::string& stateName, const std::string& requestKey)>;
    // (status, headers text, reply data or nothing, request key).
    using ResponseFailureHandler =
        std::function<void(int statusCode, const std::string& headers,
                           const std::optional<std::vector<uint8_t>>& data, const std::string& requestKey)>;

    static constexpr double kConnectTimeoutSeconds = 10;
    static constexpr double kRequestTimeoutSeconds = 10;

    // A new, unsent POST to url, with body and headers for the kind. A request that carries a
    // "Token" must go over https unless url names a loopback host; otherwise it is refused: once
    // sent it reaches requestFailure with "Error". Its redirects may lead only to https.
    std::shared_ptr<KTOV_LumenHTTPRequest> CreateKTOV_LumenHTTPRequest(
        std::vector<uint8_t> bytes, SendMessageType type, int64_t offset, const std::string& token,
        const std::optional<std::string>& rid, KTOV_LumenHTTPRequest::LuaSuccessHandler callback,
        const std::string& url, RequestFailureHandler requestFailure, ResponseFailureHandler responseFailure,
        const std::string& requestKey);

    // Milliseconds since 1970-01-01 00:00:00 UTC, rounded to the nearest millisecond.
    static int64_t GetTimeStamp();
    // A copy of the bytes XOR PUBLIC_KEY, as the ASCII bytes of its standard Base64 text.
    static std::vector<uint8_t> EncryptData(std::span<const uint8_t> bytes);
    // The reverse; nothing for empty input; FormatException when the bytes are not Base64.
    static std::optional<std::vector<uint8_t>> DecryptData(std::span<const uint8_t> bytes);
    static std::string GetLoginSign(std::span<const uint8_t> data, int64_t time);
    static std::string GetDataSign(std::span<const uint8_t> data, int64_t offset, const std::string& token);
    static std::string GetLogSign(std::span<const uint8_t> data, const std::string& nonce);
    // name + "#" + first value + ";" for each header, in the client's order.
    static std::string GetStrHeaders(
        const std::vector<std::pair<std::string, std::vector<std::string>>>& headers);
    // 64 upper-case hex digits.
    static std::string ToSha256Str(std::span<const uint8_t> bytes);
    // Hex text (digits and lower-case a-f) to bytes to Base64; "" for an odd length.
    static std::string ToKtovBase64(const std::string& data);
    // One byte from the two characters at index; characters other than 0-9 and a-f are skipped.
    // An index without two characters after it fails for "index".
    static uint8_t Hex2Char(const std::string& bytes, int index);

    // Scene settings the scripts read and write; the component does not use them itself.
    float networkSlowThrehold = 3;
    float timeoutThrehold = 10;

    // Reports one launch-funnel step: loadId 1 to 6 for milestones (result true, no reason), 99
    // for a failure with its reason. A reason text is reported at most m_ReasonMaxCount (10)
    // times; later reports of it are dropped. At most kMaxReasonTexts distinct texts are counted:
    // beyond them a new text is reported uncounted. Tracks "gameload" with "start_type",
    // "start_link", "ssid", "load_id", "download_size", "download_num", "download_info" (the three
    // only when the batch holds a file), "load_status", "last_load_id" (the previous step other
    // than 99), "result" (only for 99), "cost" (ms since the previous report on the monotonic
    // clock, 0 at first), "apps" and "is_new_bag" (the preference "nb", default 1, equals 1).
    void SendTgaLoginLogData(int loadId, bool result, const std::string& reason);
    // Starts a download batch: no files, no bytes, no records; the per-file clock restarts.
    void StartDownLoadInfo();
    // Records fileName + "-" + size + "-" + ms since the batch start or the previous record.
    void AddDownLoadInfo(const std::string& fileName, int64_t size);
    // Tracks "notice_enter" with "notice_content", "notice_type", "notice_title", "notice_param".
    void SendNotificationData(const std::string& content, const std::string& type, const std::string& title,
                              const std::string& param);
    // Sends nothing: the attribution conversion data has no report.
    void SendConversionDataSuccessData(const std::string& result);
    // The engine's device unique identifier + "_" + logName + "_" + the time in ms.
    std::string CreateSSIDForName(const std::string& logName);
    // A new session id for "login"; while this component holds none it is also stored under the
    // preference "login_log_ssid".
    std::string CreateLoginSSID();

    // Events from Lua: message is a JSON object of properties, else FormatException and nothing
    // is tracked.
    void SendTgaLog(const std::string& strAction, const std::string& message);
    void SendTgaTrackData(const std::string& action, const std::string& strMessage);
    void SendTgaTrackFirstEventData(const std::string& action, const std::string& strMessage);
    // "UPDATABLE_EVENT" with event id action, the local time and the local time zone.
    void SendTgaTrackUpdateEventData(const std::string& action, const std::string& strMessage);
    // "OVERWRITABLE_EVENT" with event id action.
    void SendTgaTrackOverWriteEventData(const std::string& action, const std::string& strMessage);
    // Nothing for no text or "null" in any letter case.
    void SetTgaSuperPropertiesData(const std::optional<std::string>& strMessage);
    void ClearTgaSuperPropertiesData();
    void TgaLogot();
    // Signs the SDK in as uuid, then enables its data sharing with the attribution service.
    void UpdateAccountId(const std::string& uuid);
    // The SDK's preset properties as JSON text.
    std::string GetPresetProperty();

    // Device facts from the Android helper class; the bridge's errors reach the caller.
    // On an Android player the helper's "getDeviceInfo"(index), elsewhere kDeviceInfoMarker +
    // index.
    std::optional<std::string> GetDeviceInfo(int64_t index);
    bool checkExistAppStatus(const std::string& _urlKey);
    // The installed ones of "WeChat", "AliPay" and "QQ", in that order, joined by "|".
    std::string GetLogApps();
    // 1 when a VPN is active on an Android player, else 0.
    int GetLogVpn();
    // 1 when the helper reports no emulator, 0 when it reports one.
    int GetLogEmulator();

    // (Re)builds the log block: device {ip, did, pf, dv, dn, dm, net, st, tz, lg, vpn}, app {av,
    // rv, pid}, user {udid}, then makes a login session id. The udid reaches the log as its
    // shape only.
    void InitLogData();
    // The log block (built first when missing) with event {action, time, tsp, rid} and data (the
    // parsed message, any JSON; FormatException when it is not JSON), as compact JSON text; each
    // record carries only its own event and data.
    std::string GetLogData(const std::string& strAction, const std::string& message);
    // 32 symbols of "123456789abcdef" as 8-4-4-4-12.
    std::string GetRequestID();
    // Wall-clock ms of the last funnel event; 0 before the first.
    int64_t GetLoginLastCost() const { return m_LastCost; }

    // Kept for the scripts; they do nothing.
    void SendSplunkLog(const std::string& strAction, const std::string& message);
    void LuaSendSplunkLog(const std::string& strMessage);
    void SendLoginLogData(int loadId, const std::string& result, const std::string& reason);
    void SendTgaAttrackingData();

    // Replaces the wall clock (GetTimeStamp by default) and the monotonic clock (the system's
    // steady clock by default); tests drive them.
    void SetTimeSource(TimeSource now);
    void SetMonotonicSource(TimeSource now);

    static constexpr const char* kDeviceInfoMarker = "test_device_info_";
    static constexpr size_t kMaxReasonTexts = 1000;
    // Texts of Lua's JSON properties beyond this are refused before parsing.
    static constexpr size_t kMaxMessageBytes = 1024 * 1024;
    static constexpr const char* kLoginSsidPrefKey = "login_log_ssid";
    // The load id of a launch failure; it never becomes the previous step.
    static constexpr int kFailureLoadId = 99;

private:
    int64_t Now() const;
    int64_t MonotonicNow() const;

    // Analytics half.
    std::string logApps;
    std::unique_ptr<rapidjson::Document> m_LogData;
    std::vector<std::string> m_FileInfoList;
    int64_t m_FileAllSize = 0;
    int m_FileAllNum = 0;
    int64_t m_FileLastCost = 0;  // monotonic ms
    std::optional<std::string> m_LoginSSID;
    int m_LastLoadId = 0;
    int m_TgaLastLoadId = -1;
    int64_t m_LastCost = 0;                      // wall-clock ms
    std::optional<int64_t> m_LastCostMonotonic;  // the same moment on the monotonic clock
    std::map<std::string, int> m_ReasonList;
    int m_ReasonMaxCount = 0;
    TimeSource m_Now;
    TimeSource m_MonotonicNow;

    static std::string MakeNonce(int64_t timestamp);
    static void OnRequestFinished(KTOV_LumenHTTPRequest& request, const HttpResponse* response,
                                  const RequestFailureHandler& requestFailure,
                                  const ResponseFailureHandler& responseFailure,
                                  const std::string& requestKey);
};

}  // namespace KTOV_Lumen::Slot
