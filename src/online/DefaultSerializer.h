// DefaultSerializer: keeps the notifications manager's pending list in the file
// "notificationsEx.bin" (little-endian; strings as a 7-bit varint byte count and UTF-8 bytes):
//   byte version (0; not checked when read), int32 count, then per record:
//   bool hasId, [int32 id], string title, body, subtitle, group, bool hasBadge, [int32 badge],
//   int64 delivery time in ticks, bool daily.
#pragma once

#include <cstddef>
#include <string>

#include "kestrel/online/IPendingNotificationsSerializer.h"

namespace SlotNotification
{

// Files are untrusted: one above kMaxFileBytes, a count or string length beyond what the file
// holds, a bool other than 0 or 1, a time outside the calendar or bytes after the last record
// make the file damaged; nothing is allocated for a count before it is checked. A damaged file
// is set aside as "<path>.damaged" with a warning and reads as none, so nothing stored is lost.
// A write goes to a temporary file, synced, and renamed over the old one. Main thread only.
class DefaultSerializer final : public IPendingNotificationsSerializer
{
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr const char* kDamagedSuffix = ".damaged";

    explicit DefaultSerializer(std::string filename) : m_Filename(std::move(filename)) {}

    const std::string& Filename() const { return m_Filename; }

    // The notifications that have an id are written; IOException when the file cannot be written.
    void Serialize(const std::vector<std::shared_ptr<PendingNotification>>& notifications) override;
    // Nothing for a missing or damaged file.
    std::optional<Notifications> Deserialize(IGameNotificationsPlatform& platform) override;

    // Reads the file's records; FormatException, EndOfStreamException or IOException for a file
    // that is not whole.
    Notifications Read(IGameNotificationsPlatform& platform) const;

private:
    std::string m_Filename;
};

}  // namespace SlotNotification
