// GameNotificationsManager: ids, the pending list, the foreground and background steps and the
// two events.
#include "kestrel/online/GameNotificationsManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/AndroidNotificationsPlatform.h"
#include "kestrel/online/DefaultSerializer.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/platform/DeviceNotifications.h"
#include "kestrel/script/LuaFunction.h"

using VEX::Kestrel::Core::InvalidOperationException;
using VEX::Kestrel::Engine::Log;

namespace SlotNotification
{

namespace
{

// Keeps a list of pending notifications in step with the platform, a saved file and two events.
// Initialize registers the channels, sets up the platform and the serializer and restores the
// saved list through OnForegrounding; scheduling, cancelling or dismissing before it throws. In
// queue mode a scheduled notification only joins the list: Update expires those that come due, and
// OnBackgrounding passes the rest to the platform and saves. Without queue mode the platform is
// told at once. Gaining focus rebuilds the list from the file.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr int kMaxId = 2'147'483'647;

// The local time as "yyMMddHHmmssffffff".
std::string TimeText(int64_t ticks)
{
    using namespace std::chrono;
    // Moves the zero point to 1970, from which sys_days counts its days.
    const int64_t unixTicks = ticks - kUnixEpochTicks;
    const int64_t perDay = Platform::DeviceNotifications::kTicksPerDay;
    int64_t days = unixTicks / perDay;
    int64_t inDay = unixTicks % perDay;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder: -1 tick
    // gives day 0 and -1, corrected to day -1 and its last tick.
    if (inDay < 0)
    {
        inDay += perDay;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    const int64_t seconds = inDay / Platform::DeviceNotifications::kTicksPerSecond;
    // Ten ticks make a microsecond, so the last digit is lost. Two times within one microsecond
    // give the same text, and NewId has to tell them apart by probing.
    const int64_t micros = (inDay % Platform::DeviceNotifications::kTicksPerSecond) / 10;
    std::array<char, 32> text{};
    // 5 March 2024, 07:08:09.000123 becomes "240305070809000123".
    std::snprintf(text.data(), text.size(), "%02d%02u%02u%02lld%02lld%02lld%06lld",
                  static_cast<int>(date.year()) % 100, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(micros));
    return text.data();
}

// FNV-1a.
uint32_t Hash32(const std::string& text)
{
    uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended into the hash.
    // The multiplication wraps at 32 bits, as the algorithm expects.
    for (unsigned char c : text)
    {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

}  // namespace

// A nil table gives no list, which Initialize treats like an empty one. One entry that is not a
// channel throws, so a partial list is never returned.
std::optional<std::vector<GameNotificationChannel>> GameNotificationsManager::LuaChannels(
    const Script::LuaTable& channels)
{
    if (channels.IsNil())
    {
        return std::nullopt;
    }
    std::vector<GameNotificationChannel> list;
    const int64_t count = channels.Length();
    for (int64_t i = 1; i <= count; ++i)
    {
        const auto* channel = channels.Get<GameNotificationChannel*>(i);
        if (channel == nullptr)
        {
            throw VEX::Kestrel::Core::ArgumentException("Every entry must be a notification channel.",
                                                        "channels");
        }
        // Copied, so the list does not depend on the script keeping its object alive.
        list.push_back(*channel);
    }
    return list;
}

int64_t GameNotificationsManager::LocalNow()
{
    return Platform::DeviceNotifications::Now();
}

// Guards the calls a user makes directly; Update and OnApplicationFocus return quietly instead.
void GameNotificationsManager::RequireInitialized() const
{
    if (!m_Initialized)
    {
        throw InvalidOperationException("Must call Initialize() first.");
    }
}

// Works once per object; a second call throws before it changes anything. The platform and the
// serializer must both be in place before the closing OnForegrounding, which uses them.
void GameNotificationsManager::Initialize(const std::optional<std::vector<GameNotificationChannel>>& channels)
{
    if (m_Initialized)
    {
        throw InvalidOperationException("NotificationsManager already initialized.");
    }
    // Set this early because OnForegrounding may call ScheduleNotification, which requires it.
    m_Initialized = true;
    auto platform = std::make_shared<Android::AndroidNotificationsPlatform>();
    for (const GameNotificationChannel& channel : channels.value_or(std::vector<GameNotificationChannel>{}))
    {
        // Filled only while empty, so later channels do not replace a default once it is set.
        if (platform->DefaultChannelId().empty())
        {
            platform->SetDefaultChannelId(channel.Id);
        }
        Platform::DeviceNotifications::Channel registered;
        registered.id = channel.Id;
        registered.name = channel.Name;
        registered.description = channel.Description;
        // The enumerator's number itself goes to the platform, Popup as 4 for instance, so
        // renumbering the enum would change what is registered. The same holds for Privacy below.
        registered.importance = static_cast<int>(channel.Style);
        registered.canBypassDnd = channel.HighPriority;
        registered.canShowBadge = channel.ShowsBadge;
        registered.enableLights = channel.ShowLights;
        registered.enableVibration = channel.Vibrates;
        registered.lockScreenVisibility = static_cast<int>(channel.Privacy);
        if (channel.VibrationPattern)
        {
            registered.vibrationPattern.emplace(channel.VibrationPattern->begin(),
                                                channel.VibrationPattern->end());
        }
        Platform::DeviceNotifications::RegisterChannel(registered);
    }
    m_Platform = platform;
    m_Pending.clear();
    ::Engine::Ref<GameNotificationsManager> self(this);
    m_Platform->SetNotificationReceived(
        [self](const std::shared_ptr<IGameNotification>& notification)
        {
            if (GameNotificationsManager* manager = self.Get())
            {
                manager->OnNotificationReceived(notification);
            }
        });
    // A serializer that is already set is kept; the file under the persistent data path is only
    // the fallback.
    if (!m_Serializer)
    {
        m_Serializer = std::make_shared<DefaultSerializer>(::Engine::Application::persistentDataPath() + "/" +
                                                           DefaultFilename);
    }
    OnForegrounding();
}

std::shared_ptr<IGameNotification> GameNotificationsManager::CreateNotification()
{
    RequireInitialized();
    return m_Platform ? m_Platform->CreateNotification() : nullptr;
}

// Takes 31 bits of the hash as a start and steps up to the first free number, giving an id from 1
// to kMaxId. If the start is 7 and both 7 and 8 are taken, the result is 9.
int GameNotificationsManager::NewId(int64_t now)
{
    // The time's hash spreads ids across runs; probing keeps them apart within one.
    int id = static_cast<int>(Hash32(TimeText(now)) & 0x7FFFFFFFu);
    auto taken = [this](int candidate)
    {
        // Zero counts as taken, so it is never issued. Issued ids stay in the set after their
        // notification leaves the list; the search through the list also catches ids that were set
        // elsewhere.
        return candidate == 0 || m_IssuedIds.contains(candidate) ||
               std::any_of(m_Pending.begin(), m_Pending.end(),
                           [candidate](const Pending& p) { return p->Notification()->Id() == candidate; });
    };
    while (taken(id))
    {
        // Wraps to 1, since adding 1 to kMaxId would overflow a signed int.
        id = id == kMaxId ? 1 : id + 1;
    }
    m_IssuedIds.insert(id);
    return id;
}

// Gives the notification a new id in place of the one it had. A null notification returns null and
// uses up no id.
GameNotificationsManager::Pending GameNotificationsManager::ScheduleNotification(
    const std::shared_ptr<IGameNotification>& notification)
{
    RequireInitialized();
    if (!notification)
    {
        return nullptr;
    }
    notification->SetId(NewId(LocalNow()));
    // In queue mode the platform hears of it only when OnBackgrounding runs.
    if (!Has(OperatingMode::Queue) && m_Platform)
    {
        m_Platform->ScheduleNotification(notification);
    }
    auto pending = std::make_shared<PendingNotification>(notification);
    m_Pending.push_back(pending);
    return pending;
}

void GameNotificationsManager::CancelNotification(int id)
{
    RequireInitialized();
    if (m_Platform)
    {
        // Asked whether or not the id is in the list, so a notification the list no longer holds
        // can still be cancelled on the device.
        m_Platform->CancelNotification(id);
    }
    const auto found = std::find_if(m_Pending.begin(), m_Pending.end(),
                                    [id](const Pending& p) { return p->Notification()->Id() == id; });
    if (found != m_Pending.end())
    {
        m_Pending.erase(found);
    }
}

void GameNotificationsManager::CancelAllNotifications()
{
    RequireInitialized();
    if (m_Platform)
    {
        m_Platform->CancelAllScheduledNotifications();
    }
    m_Pending.clear();
}

// Unlike cancelling, this leaves the pending list as it is.
void GameNotificationsManager::DismissNotification(int id)
{
    RequireInitialized();
    if (m_Platform)
    {
        m_Platform->DismissNotification(id);
    }
}

void GameNotificationsManager::DismissAllNotifications()
{
    RequireInitialized();
    if (m_Platform)
    {
        m_Platform->DismissAllDisplayedNotifications();
    }
}

void GameNotificationsManager::Raise(const VEX::Kestrel::Core::ListenerList<Handler>& event,
                                     const char* where, const Pending& pending)
{
    event.ForEach([&](const Handler& handler)
                  { Networks::OnlineLog::AtPlatformEntry(where, [&] { handler(pending); }); });
}

void GameNotificationsManager::Update()
{
    if (!m_Initialized || !Has(OperatingMode::Queue))
    {
        return;
    }
    const int64_t now = LocalNow();
    // Runs backwards, so an erase does not shift entries still to be visited. The test comes
    // before the decrement: with three entries i takes 2, 1, 0 and then stops.
    for (size_t i = m_Pending.size(); i-- > 0;)
    {
        // A handler may have shortened the list, for instance by cancelling everything, so indexes
        // past the new end are skipped.
        if (i >= m_Pending.size())
        {
            continue;
        }
        // A copy of the shared pointer, which keeps the entry alive for the handlers after the
        // erase.
        const Pending pending = m_Pending[i];
        if (pending->Notification()->DeliveryTime() < now)
        {
            // Erased before the event is raised: handlers see the list without it, and i is not
            // used once they may have changed the list.
            m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
            Raise(m_Expired, "[GameNotificationsManager LocalNotificationExpired]", pending);
        }
    }
}

void GameNotificationsManager::OnNotificationReceived(const std::shared_ptr<IGameNotification>& notification)
{
    // Arrivals outside the foreground raise no event and leave the list alone.
    if (!inForeground)
    {
        return;
    }
    const int id = notification->Id();
    const auto found = std::find_if(m_Pending.begin(), m_Pending.end(),
                                    [id](const Pending& p) { return p->Notification()->Id() == id; });
    if (found == m_Pending.end())
    {
        return;
    }
    // Copied because a handler that changes the list can invalidate the iterator. Here the entry
    // is still in the list while the handlers run, unlike in Update.
    const Pending pending = *found;
    Raise(m_Delivered, "[GameNotificationsManager LocalNotificationDelivered]", pending);
    // Looked up again: a handler may have changed the list.
    const auto again = std::find(m_Pending.begin(), m_Pending.end(), pending);
    if (again != m_Pending.end())
    {
        m_Pending.erase(again);
    }
}

void GameNotificationsManager::OnApplicationFocus(bool hasFocus)
{
    if (!m_Platform || !m_Initialized)
    {
        return;
    }
    inForeground = hasFocus;
    if (hasFocus)
    {
        OnForegrounding();
        return;
    }
    m_Platform->OnBackground();
    OnBackgrounding();
}

void GameNotificationsManager::OnBackgrounding()
{
    const int64_t now = LocalNow();
    if (Has(OperatingMode::Queue))
    {
        for (size_t i = m_Pending.size(); i-- > 0;)
        {
            const auto& n = m_Pending[i]->Notification();
            // Drops entries that are due too soon to hand over. Overdue ones go as well, as their
            // difference is negative; daily ones and those already scheduled are exempt.
            if (!n->Scheduled() && !n->IsDaily() && n->DeliveryTime() - now < MinimumNotificationTicks)
            {
                m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (size_t i = m_Pending.size(); i-- > 0;)
        {
            const auto& n = m_Pending[i]->Notification();
            // Entries handed over earlier are skipped, so they are not scheduled twice.
            if (!n->Scheduled())
            {
                m_Platform->ScheduleNotification(n);
            }
        }
    }
    std::vector<Pending> kept;
    for (const Pending& pending : m_Pending)
    {
        const bool scheduled = pending->Notification()->Scheduled();
        // Without ClearOnForegrounding every scheduled entry is saved. With it, only entries
        // marked Reschedule are, and only if RescheduleAfterClearing is set too; otherwise the
        // saved list is empty.
        if (!Has(OperatingMode::ClearOnForegrounding))
        {
            if (scheduled)
                kept.push_back(pending);
        }
        else if (Has(OperatingMode::RescheduleAfterClearing) && pending->Reschedule && scheduled)
        {
            kept.push_back(pending);
        }
    }
    try
    {
        m_Serializer->Serialize(kept);
    }
    catch (const std::exception& e)
    {
        // The file on disk is still the last whole one.
        Log::Error(std::string("The pending notifications could not be saved: ") + e.what());
    }
}

void GameNotificationsManager::OnForegrounding()
{
    // The list is rebuilt from the file, so entries handed out earlier are no longer in it, even
    // if a caller still holds them.
    m_Pending.clear();
    m_Platform->OnForeground();
    std::optional<IPendingNotificationsSerializer::Notifications> saved;
    try
    {
        saved = m_Serializer->Deserialize(*m_Platform);
    }
    catch (const std::exception& e)
    {
        // A failed read counts as nothing saved: the optional stays empty and the method returns
        // below.
        Log::Warning(std::string("The saved notifications could not be read: ") + e.what());
    }
    if (!saved)
    {
        return;
    }
    // A saved id may still stand for a notification on the device: it is not handed out again.
    for (const auto& n : *saved)
    {
        if (n->Id() > 0)
        {
            m_IssuedIds.insert(n->Id());
        }
    }
    const int64_t now = LocalNow();
    if (!Has(OperatingMode::ClearOnForegrounding))
    {
        for (const auto& n : *saved)
        {
            // Entries due now or earlier are not restored. The others keep their saved ids, in
            // contrast to the rescheduling path below.
            if (n->DeliveryTime() > now)
            {
                m_Pending.push_back(std::make_shared<PendingNotification>(n));
            }
        }
        return;
    }
    // Must come before the rescheduling, or it would cancel the new schedules too.
    m_Platform->CancelAllScheduledNotifications();
    if (Has(OperatingMode::RescheduleAfterClearing))
    {
        for (const auto& n : *saved)
        {
            if (n->DeliveryTime() > now)
            {
                // Issues a new id and adds the entry to the list. The result is not null, as that
                // happens only for a null notification. The mark is set again so that the next
                // save keeps the entry.
                ScheduleNotification(n)->Reschedule = true;
            }
        }
    }
}

void GameNotificationsManager::OnDestroy()
{
    if (m_Platform)
    {
        // The handler is taken off before the platform is disposed of.
        m_Platform->SetNotificationReceived(nullptr);
        if (auto* android = dynamic_cast<Android::AndroidNotificationsPlatform*>(m_Platform.get()))
        {
            android->Dispose();
        }
    }
    // A notification that still arrives after this is ignored by OnNotificationReceived.
    inForeground = false;
}

}  // namespace SlotNotification
