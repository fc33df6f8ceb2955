// DefaultSerializer: the checked reader and the atomic writer of the pending-notifications file.
#include "kestrel/online/DefaultSerializer.h"

#include <filesystem>
#include <system_error>

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/platform/DeviceNotifications.h"

using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::Asset::BinaryReader;
using VEX::Kestrel::Core::Asset::BinaryWriter;

namespace SlotNotification
{

namespace
{

// hasId 0, four empty strings, hasBadge 0, the time and the daily flag.
constexpr int64_t kMinRecordBytes = 1 + 4 + 1 + 8 + 1;

// Accepts 0 and 1 alone. A different value means the reader has left the layout that Serialize
// writes, and reading on would turn stray bytes into ids and times.
bool ReadBool(BinaryReader& reader)
{
    const uint8_t value = reader.ReadByte();
    if (value > 1)
    {
        throw FormatException("A flag of the notifications file is neither 0 nor 1.");
    }
    return value == 1;
}

}  // namespace

// The records are gathered before the write starts because their count precedes them in the
// layout. The writes below must stay in step with the reads in Read: the file holds no field names
// or offsets, so a change on one side needs the same change on the other.
void DefaultSerializer::Serialize(const std::vector<std::shared_ptr<PendingNotification>>& notifications)
{
    const std::filesystem::path folder = std::filesystem::path(m_Filename).parent_path();
    if (!folder.empty())
    {
        // A failure here is not reported by itself; the write below fails when the folder is not
        // there.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    std::vector<std::shared_ptr<IGameNotification>> records;
    for (const auto& pending : notifications)
    {
        // Null entries and those with id 0 are left out, so three notifications of which one has
        // id 0 give a count of 2.
        if (pending && pending->Notification()->Id() != 0)
        {
            records.push_back(pending->Notification());
        }
    }
    VEX::Kestrel::Core::AtomicFileWriter(VEX::Kestrel::Core::FileSyncPolicy::Durable)
        .Write(m_Filename,
               [&records](VEX::Kestrel::Core::Stream& stream)
               {
                   BinaryWriter writer(stream);
                   writer.WriteByte(0);
                   writer.WriteInt32(static_cast<int32_t>(records.size()));
                   for (const auto& n : records)
                   {
                       // The id flag is a constant 1, since the entries with id 0 were dropped
                       // above.
                       writer.WriteByte(1);
                       writer.WriteInt32(n->Id());
                       // An absent text is stored as an empty one. The file cannot tell the two
                       // apart, and Read sets an empty text for both.
                       writer.WriteString(n->Title().value_or(""));
                       writer.WriteString(n->Body().value_or(""));
                       writer.WriteString(n->Subtitle().value_or(""));
                       writer.WriteString(n->Group().value_or(""));
                       // The badge number is written even when it is 0, so its flag is a constant
                       // 1 too.
                       writer.WriteByte(1);
                       writer.WriteInt32(n->BadgeNumber());
                       writer.WriteInt64(n->DeliveryTime());
                       writer.WriteByte(n->IsDaily() ? 1 : 0);
                   }
               });
}

IPendingNotificationsSerializer::Notifications DefaultSerializer::Read(
    IGameNotificationsPlatform& platform) const
{
    VEX::Kestrel::Core::FileStream file(m_Filename, VEX::Kestrel::Core::FileMode::Open,
                                        VEX::Kestrel::Core::FileAccess::Read);
    if (file.Length() > static_cast<int64_t>(kMaxFileBytes))
    {
        throw FormatException("The notifications file is larger than " + std::to_string(kMaxFileBytes) +
                              " bytes.");
    }
    BinaryReader reader(file);
    reader.ReadByte();
    const int32_t count = reader.ReadInt32();
    // The smallest record takes 1 + 4 + 1 + 8 + 1 = 15 bytes. A 49-byte file has 44 left after the
    // version and the count, and 44 / 15 is 2, so a count of 3 fails here, before the reserve.
    if (count < 0 || count > reader.Remaining() / kMinRecordBytes)
    {
        throw FormatException("The notifications file's count " + std::to_string(count) +
                              " does not fit the bytes it holds.");
    }
    Notifications notifications;
    notifications.reserve(reader.CapacityFor(count, kMinRecordBytes));
    for (int32_t i = 0; i < count; ++i)
    {
        std::shared_ptr<IGameNotification> n = platform.CreateNotification();
        if (!n)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("The platform gives no notifications.");
        }
        // Without the flag SetId is not called, and the object keeps the id the platform created
        // it with.
        if (ReadBool(reader))
        {
            n->SetId(reader.ReadInt32());
        }
        n->SetTitle(reader.ReadString());
        n->SetBody(reader.ReadString());
        n->SetSubtitle(reader.ReadString());
        n->SetGroup(reader.ReadString());
        if (ReadBool(reader))
        {
            n->SetBadgeNumber(reader.ReadInt32());
        }
        const int64_t ticks = reader.ReadInt64();
        // Both ends of the range, 0 and kMaxTicks, are accepted.
        if (ticks < 0 || ticks > Platform::DeviceNotifications::kMaxTicks)
        {
            throw FormatException("A delivery time of the notifications file is outside the calendar.");
        }
        n->SetDeliveryTime(ticks);
        n->SetIsDaily(ReadBool(reader));
        notifications.push_back(std::move(n));
    }
    // A count that is too small would pass through the loop unnoticed. Leftover bytes reveal it,
    // and the whole list is refused rather than cut short.
    if (reader.Remaining() != 0)
    {
        throw FormatException("The notifications file has bytes after its last record.");
    }
    return notifications;
}

std::optional<IPendingNotificationsSerializer::Notifications> DefaultSerializer::Deserialize(
    IGameNotificationsPlatform& platform)
{
    std::error_code error;
    // The error_code form does not throw. A missing path, a folder or a failed lookup ends here
    // with no warning and no rename.
    if (!std::filesystem::is_regular_file(m_Filename, error))
    {
        return std::nullopt;
    }
    try
    {
        // Read returns the complete list or throws, so damage in the last record also discards the
        // records before it.
        return Read(platform);
    }
    catch (const std::exception& e)
    {
        // Kept for a look later; the next save writes a fresh file.
        const std::string aside = m_Filename + kDamagedSuffix;
        // The stream was local to Read and is already destroyed, so it does not hold the file
        // during the rename. A file set aside earlier under the same name is replaced. The call
        // sets error anew, so the warning reports this rename and not the lookup above.
        std::filesystem::rename(m_Filename, aside, error);
        VEX::Kestrel::Engine::Log::Warning(
            "The saved notifications are damaged and were set aside as " + aside +
            (error ? " (failed: " + error.message() + ")" : std::string()) + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace SlotNotification
