// The local-notifications manager over the device-notification stand-in under the test clock:
// immediate and queued scheduling, the save file's layout, notifications kept across a restart,
// clearing and rescheduling, delivery and expiry reaching Lua, unique ids, and damaged save files
// leaving a working, empty manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/DefaultSerializer.h"
#include "kestrel/online/GameNotificationsManager.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/platform/DeviceNotifications.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"

using Platform::DeviceNotifications;
using SlotNotification::GameNotificationChannel;
using SlotNotification::GameNotificationsManager;
using SlotNotification::OperatingMode;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace
{

// The Lua script further down spells the same second as 10000000 ticks, so both sides count in
// units of 100 ns. A change of unit has to be made in both places.
constexpr int64_t kSecond = DeviceNotifications::kTicksPerSecond;
// 2026-12-27 09:00 local.
constexpr int64_t kStart = 639'339'588'000'000'000;

// The tests share three things: the clock set to kStart, the save file under root(), and the
// manager Make returns. A restart is played as focus lost (which saves), RestartPlayer, then Make
// again, which reads the file back. Pointers taken before RestartPlayer belong to the old player,
// so the tests fetch new ones after it.
class GameNotificationsManagerTest : public SdkTest::SdkFixture
{
protected:
    // With the clock pinned, delivery offsets are exact and do not depend on when the test runs.
    // Tests that need time to pass move it themselves with SetClock or AdvanceClock.
    void SetUp() override
    {
        SdkFixture::SetUp();
        DeviceNotifications::SetClock(kStart);
    }

    GameNotificationsManager* Make(OperatingMode mode = OperatingMode::NoQueue)
    {
        auto* manager = Engine::GameObject::Create("Notifications")->AddComponent<GameNotificationsManager>();
        // The mode goes in before Initialize, so saved notifications are read back with the tested
        // mode already set.
        manager->mode = mode;
        manager->Initialize(std::vector<GameNotificationChannel>{{"daily", "Daily", "Reminders"}});
        return manager;
    }

    // Delivery times count from kStart, not from the current clock: inSeconds = 60 gives kStart +
    // 600,000,000 ticks even after the clock has moved. No group is set, so the manager's default
    // channel fills it in. The body and the badge number 3 are fixed because the restart test
    // checks them.
    static GameNotificationsManager::Pending Schedule(GameNotificationsManager& manager,
                                                      const std::string& title, int64_t inSeconds,
                                                      bool daily = false)
    {
        auto n = manager.CreateNotification();
        n->SetTitle(title);
        n->SetBody("body of " + title);
        n->SetBadgeNumber(3);
        n->SetDeliveryTime(kStart + inSeconds * kSecond);
        n->SetIsDaily(daily);
        return manager.ScheduleNotification(n);
    }

    std::string SavePath() const
    {
        return (root() / "data" / GameNotificationsManager::DefaultFilename).string();
    }

    // A missing file gives an empty vector, not an error, so callers check the size or compare the
    // whole content. Binary mode and the stream-buffer iterator keep each byte, including ones
    // that formatted reading would skip as white space.
    std::vector<uint8_t> SavedBytes() const
    {
        std::ifstream in(SavePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Opening truncates whatever was there, so an empty vector leaves a file of zero bytes and not
    // a missing one. The temporary stream closes at the end of the statement, which puts the bytes
    // on disk before a manager is made to read them.
    void WriteSave(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(SavePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Titles come out in the order of the pending list, which lets tests compare with ElementsAre.
    // An absent title shows as "(null)" and so stays distinct from an empty one.
    static std::vector<std::string> Titles(const GameNotificationsManager& manager)
    {
        std::vector<std::string> titles;
        for (const auto& p : manager.PendingNotifications())
        {
            titles.push_back(p->Notification()->Title().value_or("(null)"));
        }
        return titles;
    }
};

TEST_F(GameNotificationsManagerTest, OperationsNeedInitializeOnce)
{
    auto* manager = Engine::GameObject::Create("N")->AddComponent<GameNotificationsManager>();
    EXPECT_THROW(manager->CreateNotification(), VEX::Kestrel::Core::InvalidOperationException);
    EXPECT_THROW(manager->CancelAllNotifications(), VEX::Kestrel::Core::InvalidOperationException);
    // Passing no channels at all is accepted and still counts as initializing, which is why the
    // second call below throws.
    manager->Initialize(std::nullopt);
    try
    {
        manager->Initialize(std::nullopt);
        // FAIL leaves the test at once, so a second Initialize that returns normally cannot pass
        // unnoticed.
        FAIL() << "no error";
    }
    catch (const VEX::Kestrel::Core::InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "NotificationsManager already initialized.");
    }
    // A null notification gives a null handle back and does not throw, even though the manager is
    // ready for use.
    EXPECT_EQ(manager->ScheduleNotification(nullptr), nullptr);
}

TEST_F(GameNotificationsManagerTest, NoQueueSchedulesAtOnceAndSavesAtBackgrounding)
{
    GameNotificationsManager* manager = Make();
    ASSERT_THAT(DeviceNotifications::Channels(), SizeIs(1));
    // Make gives the channel just an id, a name and a description, so 4 is the importance that the
    // default style leads to. The NoSound channel in the Lua test gets 2.
    EXPECT_EQ(DeviceNotifications::Channels()[0].importance, 4);
    const auto first = Schedule(*manager, "a", 60);
    const auto second = Schedule(*manager, "b", 120);
    ASSERT_THAT(DeviceNotifications::Scheduled(), SizeIs(2));
    // The platform entry carries the same id as the notification, and that shared id is what
    // CancelNotification takes.
    EXPECT_EQ(DeviceNotifications::Scheduled()[0].id, first->Notification()->Id());
    EXPECT_EQ(DeviceNotifications::Scheduled()[0].channel, "daily");
    // Scheduling reaches the platform at once but leaves the disk alone; the file is written when
    // focus is lost.
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    player().SendApplicationFocus(false);
    const std::vector<uint8_t> bytes = SavedBytes();
    // The size check has to stop the test, because begin() + 5 below would run past a shorter
    // vector. The five bytes are version 0, then the count as a little-endian 32-bit number: 2, 0,
    // 0, 0 for two records.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5), (std::vector<uint8_t>{0, 2, 0, 0, 0}));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root() / "data"), {}), 1);
    (void)second;
}

TEST_F(GameNotificationsManagerTest, NotificationsAreKeptAcrossARestart)
{
    GameNotificationsManager* manager = Make();
    // The id is copied out before the restart because the handle belongs to the first manager. The
    // long offset and the daily flag are values that the checks after the restart look for.
    const int id = Schedule(*manager, "kept", 600, true)->Notification()->Id();
    Schedule(*manager, "past", 30);
    // At 60 seconds the notification due at 30 has passed while the one due at 600 is still ahead,
    // so one of each kind meets the save and the restart.
    DeviceNotifications::SetClock(kStart + 60 * kSecond);
    player().SendApplicationFocus(false);

    RestartPlayer();
    GameNotificationsManager* restarted = Make();
    // The one already due is not brought back.
    ASSERT_THAT(Titles(*restarted), ElementsAre("kept"));
    const auto n = restarted->PendingNotifications()[0]->Notification();
    EXPECT_EQ(n->Id(), id);
    EXPECT_EQ(n->Body(), "body of kept");
    // Schedule set no group, so "daily" is the default channel's id, stored with the record and
    // read back.
    EXPECT_EQ(n->Group(), "daily");
    EXPECT_EQ(n->BadgeNumber(), 3);
    EXPECT_EQ(n->DeliveryTime(), kStart + 600 * kSecond);
    EXPECT_TRUE(n->IsDaily());
    // A subtitle that was not set comes back as absent, not as an empty string.
    EXPECT_EQ(n->Subtitle(), std::nullopt);
}

TEST_F(GameNotificationsManagerTest, QueueModeDropsWhatIsTooSoonUnlessDaily)
{
    GameNotificationsManager* manager = Make(OperatingMode::Queue);
    Schedule(*manager, "soon", 1);
    Schedule(*manager, "soon daily", 1, true);
    Schedule(*manager, "later", 60);
    // Queue mode holds everything back while the game has focus, so the platform list stays empty
    // until the next line takes focus away.
    EXPECT_THAT(DeviceNotifications::Scheduled(), IsEmpty());
    player().SendApplicationFocus(false);
    // One second ahead is too soon, and "soon" is dropped from the pending list as well as kept
    // from the platform. "soon daily" has the same time but stays, and "later" is 60 seconds off.
    // The cut-off lies somewhere between 1 and 60 seconds; this test does not fix it more closely.
    EXPECT_THAT(Titles(*manager), ElementsAre("soon daily", "later"));
    EXPECT_THAT(DeviceNotifications::Scheduled(), SizeIs(2));
}

TEST_F(GameNotificationsManagerTest, ClearingModesCancelAndRescheduleWithNewIds)
{
    GameNotificationsManager* manager = Make(OperatingMode::QueueClearAndReschedule);
    auto a = Schedule(*manager, "a", 600);
    // The flag sits on the pending handle, not on the notification, and must be set before focus
    // is lost and regained for the entry to survive the clearing.
    a->Reschedule = true;
    player().SendApplicationFocus(false);
    const int oldId = a->Notification()->Id();
    ASSERT_THAT(DeviceNotifications::Scheduled(), SizeIs(1));
    player().SendApplicationFocus(true);
    ASSERT_THAT(Titles(*manager), ElementsAre("a"));
    // The entry is fetched anew because regaining focus scheduled it again under another id. The
    // Reschedule flag is carried over, so it would survive a further round too.
    const auto again = manager->PendingNotifications()[0];
    EXPECT_TRUE(again->Reschedule);
    EXPECT_NE(again->Notification()->Id(), oldId);
    // Cancelled at the platform, and queued again until the next backgrounding.
    EXPECT_THAT(DeviceNotifications::Scheduled(), IsEmpty());

    RestartPlayer();
    GameNotificationsManager* clearing = Make(OperatingMode::QueueAndClear);
    Schedule(*clearing, "b", 600);
    player().SendApplicationFocus(false);
    // In this mode the file holds version 0 and a count of 0 although "b" has just gone to the
    // background, so a restart would bring nothing back. Regaining focus then empties the pending
    // list too.
    EXPECT_EQ(SavedBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    player().SendApplicationFocus(true);
    EXPECT_THAT(Titles(*clearing), IsEmpty());
}

TEST_F(GameNotificationsManagerTest, DeliveryAndExpiryReachLuaOnlyInTheForeground)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    Engine::RegisterEngineTypes(lua);
    Networks::RegisterOnlineTypes(lua);
    GameNotificationsManager* manager = Make();
    env.SetGlobal("manager", manager);
    // The first handler throws on purpose, to show that the second one still runs. The two
    // notifications fall due 30 and 90 seconds from now, far enough apart for the clock to pass
    // one at a time.
    env.DoString(
        "seen = {}\n"
        "manager:AddLocalNotificationDelivered(function(p) error('first handler broke') end)\n"
        "manager:AddLocalNotificationDelivered(function(p) seen[#seen + 1] = p.Notification.Title end)\n"
        "local n = manager:CreateNotification()\n"
        "n.Title = 'from lua'\n"
        "n.DeliveryTime = CS.SlotNotification.GameNotificationsManager.LocalNow() + 30 * 10000000\n"
        "pending = manager:ScheduleNotification(n)\n"
        "local m = manager:CreateNotification()\n"
        "m.Title = 'in background'\n"
        "m.DeliveryTime = CS.SlotNotification.GameNotificationsManager.LocalNow() + 90 * 10000000\n"
        "manager:ScheduleNotification(m)\n");
    // 31 seconds passes the first delivery time and not the second. The handler's error ends in
    // the log, the delivered entry leaves the pending list, and the other stays.
    DeviceNotifications::AdvanceClock(31);
    EXPECT_EQ(env.DoString("return table.concat(seen, ',')").at(0).As<std::string>(), "from lua");
    EXPECT_THAT(Messages(Engine::LogType::Error), Contains(HasSubstr("first handler broke")));
    EXPECT_THAT(Titles(*manager), ElementsAre("in background"));
    ASSERT_THAT(DeviceNotifications::Displayed(), SizeIs(1));

    // Losing focus saves the file while "in background" is still pending. Another 60 seconds
    // brings the clock to 91, past its time at 90: the platform displays it, but no handler is
    // called and seen keeps its one entry.
    player().SendApplicationFocus(false);
    DeviceNotifications::AdvanceClock(60);
    EXPECT_EQ(env.DoString("return #seen").at(0).As<int>(), 1);
    EXPECT_THAT(DeviceNotifications::Displayed(), SizeIs(2));

    // Queue mode: a queued notification whose time passes while the game runs expires.
    RestartPlayer();
    // The clock goes back to kStart, so the notification saved with a time of 90 seconds lies in
    // the future again and is restored as pending.
    DeviceNotifications::SetClock(kStart);
    GameNotificationsManager* queued = Make(OperatingMode::Queue);
    env.SetGlobal("queued", queued);
    env.DoString("expired = 0 queued:AddLocalNotificationExpired(function(p) expired = expired + 1 end)");
    Schedule(*queued, "short", 5);
    // A frame with the clock unmoved shows that expiry depends on the time passing, not on the
    // first update. After 6 more seconds the 5-second entry is overdue, and the next frame reports
    // it once.
    Frames(1);
    EXPECT_EQ(env.DoString("return expired").at(0).As<int>(), 0);
    DeviceNotifications::AdvanceClock(6);
    Frames(1);
    EXPECT_EQ(env.DoString("return expired").at(0).As<int>(), 1);
    // The one restored from the save file is still to come.
    EXPECT_THAT(Titles(*queued), ElementsAre("in background"));
}

TEST_F(GameNotificationsManagerTest, LuaInitialisesWithChannels)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    Engine::RegisterEngineTypes(lua);
    Networks::RegisterOnlineTypes(lua);
    env.SetGlobal("manager", Engine::GameObject::Create("N")->AddComponent<GameNotificationsManager>());
    // The first channel uses the short constructor and takes defaults for the rest. The second
    // one's vibration value 5000000000 does not fit in 32 bits and is clamped to 2147483647; plain
    // truncation would give 705032704.
    env.DoString(
        "local C = CS.SlotNotification.GameNotificationChannel\n"
        "manager:Initialize({ C('news', 'News', 'What is new'),\n"
        "    C('quiet', 'Quiet', 'No sound', CS.SlotNotification.NotificationStyle.NoSound, false, true, "
        "false,\n"
        "      true, CS.SlotNotification.PrivacyMode.Secret, { 100, 5000000000 }) })\n"
        "n = manager:CreateNotification()");
    const auto channels = DeviceNotifications::Channels();
    ASSERT_THAT(channels, SizeIs(2));
    // NoSound lowers the importance to 2, and the Secret privacy mode arrives at the platform as
    // -1.
    EXPECT_EQ(channels[1].importance, 2);
    EXPECT_TRUE(channels[1].canBypassDnd);
    EXPECT_EQ(channels[1].lockScreenVisibility, -1);
    // The pattern is narrowed to 32 bits, then widened again for the package.
    EXPECT_EQ(channels[1].vibrationPattern, (std::vector<int64_t>{100, 2147483647}));
    // The first channel is the default one.
    EXPECT_EQ(env.DoString("return n.Group").at(0).As<std::string>(), "news");
    // The exception for a second Initialize crosses into Lua and comes back out of DoString as a
    // LuaException.
    EXPECT_THROW(env.DoString("manager:Initialize(nil)"), Script::LuaException);
}

TEST_F(GameNotificationsManagerTest, CancelRemovesOnePendingEntryPerCall)
{
    GameNotificationsManager* manager = Make();
    const int id = Schedule(*manager, "a", 60)->Notification()->Id();
    Schedule(*manager, "b", 60);
    // Both entries are due at the same time, so the id alone decides which goes. Repeating the
    // call with an id that is gone does nothing: it neither throws nor takes "b".
    manager->CancelNotification(id);
    EXPECT_THAT(Titles(*manager), ElementsAre("b"));
    manager->CancelNotification(id);
    EXPECT_THAT(Titles(*manager), ElementsAre("b"));
    EXPECT_THAT(DeviceNotifications::Scheduled(), SizeIs(1));
}

TEST_F(GameNotificationsManagerTest, IdsNeverCollideAndStayPositive)
{
    GameNotificationsManager* manager = Make();
    // The set swallows duplicates, so its size equals the number of schedules just when no two ids
    // are the same.
    std::set<int> ids;
    // The clock stands still, so every id comes from the same time text.
    for (int i = 0; i < 200; ++i)
    {
        const int id = Schedule(*manager, "n", 60)->Notification()->Id();
        EXPECT_GT(id, 0);
        ids.insert(id);
    }
    EXPECT_THAT(ids, SizeIs(200));
    EXPECT_THAT(DeviceNotifications::Scheduled(), SizeIs(200));
    // Nor with the ones read back after a restart, the clock still standing.
    player().SendApplicationFocus(false);
    // The restarted manager has no memory of the ids handed out before, so it must avoid those it
    // reads from the file.
    RestartPlayer();
    GameNotificationsManager* restarted = Make();
    ASSERT_THAT(restarted->PendingNotifications(), SizeIs(200));
    EXPECT_FALSE(ids.contains(Schedule(*restarted, "n", 60)->Notification()->Id()));
}

// A valid file of one record, then damaged in each way a reader must refuse.
TEST_F(GameNotificationsManagerTest, ADamagedSaveFileIsSetAsideAndTheManagerStartsEmpty)
{
    {
        GameNotificationsManager* manager = Make();
        Schedule(*manager, "t", 600);
        player().SendApplicationFocus(false);
    }
    // The offsets follow from the layout: version at 0, count at 1 to 4, hasId at 5, id at 6 to 9,
    // so the title's length byte is at 10. From the end, the daily flag is last and the time's top
    // byte sits just before it.
    const std::vector<uint8_t> good = SavedBytes();
    // version, count, hasId, id(4), 4 strings "t" "body of t" "" "daily", hasBadge, badge(4), time(8), daily
    const size_t countAt = 1, hasIdAt = 5, titleLengthAt = 10, dailyAt = good.size() - 1,
                 timeTopAt = good.size() - 2;
    struct Damage
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // Each entry breaks one rule of the format. The count is 1, so flipping 0x40 in its top byte
    // makes it 1,073,741,825, and flipping 0x80 makes it negative. A title length of 1 becomes 65,
    // more than the file holds. The hasId flag turns from 1 into 3, and the time's top bit makes
    // the ticks negative.
    const std::vector<Damage> damages = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(3); }},
        {"truncated record", [](auto& b) { b.resize(b.size() - 3); }},
        {"count flipped high", [&](auto& b) { b[countAt + 3] ^= 0x40; }},
        {"negative count", [&](auto& b) { b[countAt + 3] ^= 0x80; }},
        {"count one more", [&](auto& b) { b[countAt] += 1; }},
        {"flag not a bool", [&](auto& b) { b[hasIdAt] ^= 0x02; }},
        {"string length flipped", [&](auto& b) { b[titleLengthAt] ^= 0x40; }},
        {"varint never ends", [&](auto& b) { b[titleLengthAt] = 0xFF; }},
        {"time outside the calendar", [&](auto& b) { b[timeTopAt] ^= 0x80; }},
        {"daily not a bool", [&](auto& b) { b[dailyAt] = 7; }},
        {"trailing bytes", [](auto& b) { b.push_back(0); }},
        {"oversized", [](auto& b) { b.resize(SlotNotification::DefaultSerializer::kMaxFileBytes + 1); }},
    };
    // This confirms that the hand-counted offsets match the real file before any damage relies on
    // them: the title "t" has length 1.
    ASSERT_EQ(good[titleLengthAt], 1u);
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        RestartPlayer();
        // The log is cleared for each round because the check below wants exactly one warning, the
        // one from this round's load.
        ClearLog();
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        // The bytes are written after the restart and before Make, so the new manager meets them
        // in its Initialize.
        WriteSave(bytes);
        GameNotificationsManager* manager = nullptr;
        ASSERT_NO_THROW(manager = Make());
        EXPECT_TRUE(manager->Initialized());
        EXPECT_THAT(Titles(*manager), IsEmpty());
        EXPECT_THAT(Messages(Engine::LogType::Warning), ElementsAre(HasSubstr("set aside")));
        // Nothing is lost: the damaged bytes are kept, and the manager works on.
        std::ifstream aside(SavePath() + SlotNotification::DefaultSerializer::kDamagedSuffix,
                            std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(aside), {}), bytes);
        // The damaged file has been moved, not copied, which leaves the normal path free for the
        // next save. Comparing the kept bytes with this round's also shows that an earlier round's
        // copy was replaced.
        EXPECT_FALSE(std::filesystem::exists(SavePath()));
        // A full round of schedule, save, restart and load shows that the manager still persists
        // after a bad load.
        Schedule(*manager, "new", 600);
        player().SendApplicationFocus(false);
        RestartPlayer();
        EXPECT_THAT(Titles(*Make()), ElementsAre("new"));
    }
}

}  // namespace
