// GameNotificationsManager: lets Lua schedule local notifications, keeps the ones it handed out
// across restarts (DefaultSerializer), and tells Lua when one arrives in the foreground or a
// queued one expires.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/ListenerList.h"
#include "kestrel/online/GameNotificationChannel.h"
#include "kestrel/online/IGameNotificationsPlatform.h"
#include "kestrel/online/IPendingNotificationsSerializer.h"
#include "kestrel/online/PendingNotification.h"
#include "kestrel/script/LuaTable.h"

namespace SlotNotification
{

enum class OperatingMode : int
{
    NoQueue = 0,
    Queue = 1,
    ClearOnForegrounding = 2,
    RescheduleAfterClearing = 4,
    QueueAndClear = 3,
    QueueClearAndReschedule = 7,
};

// Ids are unique among the notifications handed out or read back since Initialize and those still
// pending, and always in 1..2^31-1. Handlers of the two events run one by one: an error of one is
// logged and the others still run. A damaged save file leaves the manager initialised and empty. Local
// time comes from the device's clock (Platform::DeviceNotifications::Now). Main thread only.
class GameNotificationsManager : public ::Engine::ScriptBehaviour
{
public:
    using Pending = std::shared_ptr<PendingNotification>;
    using Handler = VEX::Kestrel::Core::Delegate<void(const Pending&)>;

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using M = GameNotificationsManager;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("mode", &M::mode)
            .Field("autoBadging", &M::autoBadging)
            .Constant("DefaultFilename", std::string(DefaultFilename))
            .Static("LocalNow", &M::LocalNow)
            .Property("Mode", &M::Mode)
            .Property("AutoBadging", &M::AutoBadging)
            .Property("Initialized", &M::Initialized)
            .Property("PendingNotifications", &M::PendingNotifications)
            .Method(
                "Initialize",
                +[](M& m, const Script::LuaTable& channels) { m.Initialize(LuaChannels(channels)); })
            .Method("CreateNotification", &M::CreateNotification)
            .Method("ScheduleNotification", &M::ScheduleNotification)
            .Method("CancelNotification", &M::CancelNotification)
            .Method("CancelAllNotifications", &M::CancelAllNotifications)
            .Method("DismissNotification", &M::DismissNotification)
            .Method("DismissAllNotifications", &M::DismissAllNotifications)
            .Method("AddLocalNotificationDelivered", &M::AddLocalNotificationDelivered)
            .Method("RemoveLocalNotificationDelivered", &M::RemoveLocalNotificationDelivered)
            .Method("AddLocalNotificationExpired", &M::AddLocalNotificationExpired)
            .Method("RemoveLocalNotificationExpired", &M::RemoveLocalNotificationExpired);
    }

    static constexpr const char* DefaultFilename = "notificationsEx.bin";

    // Lua's array of channels (nil for none); ArgumentException for an entry that is no channel.
    static std::optional<std::vector<GameNotificationChannel>> LuaChannels(const Script::LuaTable& channels);
    // Queued notifications due sooner than this are dropped when the game goes to the background.
    static constexpr int64_t MinimumNotificationTicks = 2 * 10'000'000;

    // The device's local time now, in ticks (DeliveryTime's unit).
    static int64_t LocalNow();

    OperatingMode Mode() const { return mode; }
    bool AutoBadging() const { return autoBadging; }
    bool Initialized() const { return m_Initialized; }

    // InvalidOperationException "NotificationsManager already initialized." the second time.
    void Initialize(const std::optional<std::vector<GameNotificationChannel>>& channels);
    // Each of these throws InvalidOperationException "Must call Initialize() first." before it.
    std::shared_ptr<IGameNotification> CreateNotification();
    // Gives the notification a new id; null gives null.
    Pending ScheduleNotification(const std::shared_ptr<IGameNotification>& notification);
    void CancelNotification(int id);
    void CancelAllNotifications();
    void DismissNotification(int id);
    void DismissAllNotifications();

    void AddLocalNotificationDelivered(const Handler& handler) { m_Delivered.Add(handler); }
    void RemoveLocalNotificationDelivered(const Handler& handler) { m_Delivered.RemoveLast(handler); }
    void AddLocalNotificationExpired(const Handler& handler) { m_Expired.Add(handler); }
    void RemoveLocalNotificationExpired(const Handler& handler) { m_Expired.RemoveLast(handler); }

    std::shared_ptr<IGameNotificationsPlatform> Platform() const { return m_Platform; }
    void SetPlatform(std::shared_ptr<IGameNotificationsPlatform> platform)
    {
        m_Platform = std::move(platform);
    }
    std::vector<Pending> PendingNotifications() const { return m_Pending; }
    std::shared_ptr<IPendingNotificationsSerializer> Serializer() const { return m_Serializer; }
    // Set before Initialize to keep the list elsewhere.
    void SetSerializer(std::shared_ptr<IPendingNotificationsSerializer> serializer)
    {
        m_Serializer = std::move(serializer);
    }

    OperatingMode mode = OperatingMode::NoQueue;
    bool autoBadging = true;

protected:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    bool Has(OperatingMode flag) const { return (static_cast<int>(mode) & static_cast<int>(flag)) != 0; }
    void RequireInitialized() const;
    int NewId(int64_t now);
    void OnNotificationReceived(const std::shared_ptr<IGameNotification>& notification);
    void OnForegrounding();
    void OnBackgrounding();
    void Raise(const VEX::Kestrel::Core::ListenerList<Handler>& event, const char* where,
               const Pending& pending);

    VEX::Kestrel::Core::ListenerList<Handler> m_Delivered;
    VEX::Kestrel::Core::ListenerList<Handler> m_Expired;
    std::shared_ptr<IGameNotificationsPlatform> m_Platform;
    std::vector<Pending> m_Pending;
    std::shared_ptr<IPendingNotificationsSerializer> m_Serializer;
    std::set<int> m_IssuedIds;
    bool m_Initialized = false;
    bool inForeground = true;
};

}  // namespace SlotNotification
