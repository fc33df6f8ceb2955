// The asset index layout: the byte-exact examples, round trips of the three kinds, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
using Bytes = std::vector<uint8_t>;

namespace
{

// Serialises the index into a fresh in-memory stream and returns its bytes, so a test can compare
// layouts byte for byte or feed the result to Read.
Bytes Write(const AssetIndexBase& index)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.ToBinary(writer);
    return stream.ToArray();
}

// Parses the bytes into an existing index, which may already hold records. Exceptions from
// FromBinary pass straight through, which the bad-input tests depend on, and nothing here checks
// that the whole input was consumed.
void Read(AssetIndexBase& index, const Bytes& bytes)
{
    MemoryStream stream{std::span<const uint8_t>(bytes)};
    BinaryReader reader(stream);
    index.FromBinary(reader);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
    {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Builds the stored form of a short string: a length byte, then the raw bytes with no terminator.
// Str("1.2") gives 03 31 2E 32.
Bytes Str(std::string_view s)
{
    Bytes b(s.size() + 1);
    // One byte is a full length prefix only up to 127. From 128 on the writer needs a second byte,
    // so longer strings must not be built with this helper.
    b[0] = static_cast<uint8_t>(s.size());
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// Record counts and group ids are stored as four bytes, low byte first. These two constants stand
// for 0 and 1 in the hand-built inputs.
const Bytes kZero32 = {0, 0, 0, 0};
const Bytes kOne32 = {1, 0, 0, 0};

// A small index with every kind of record, two-member sets and a non-ASCII path.
void Fill(AssetIndexBase& index)
{
    auto group = std::make_shared<ResourceGroupInfo>();
    group->SetGroupId(0);
    group->ResourcePaths() = {"ui/common", "fonts/main"};
    auto group2 = std::make_shared<ResourceGroupInfo>();
    group2->SetGroupId(7);
    // The escapes are the three UTF-8 bytes of one character, so a mix-up between character count
    // and byte count would shift every later field.
    group2->ResourcePaths() = {"cars/\xE8\xBD\xA6"};
    index.ResourceGroupInfos() = {group, group2};

    auto basic = std::make_shared<ResourceBasicInfo>();
    basic->Path = "fonts/main";
    basic->GroupId = 0;
    basic->DependingResourcePaths() = {"ui/common", "cars/\xE8\xBD\xA6"};
    index.ResourceBasicInfos()[basic->Path] = basic;

    auto asset = std::make_shared<AssetInfo>();
    asset->SetPath("Assets/UI/Login.prefab");
    asset->SetResourcePath("ui/common");
    asset->DependencyAssetPaths() = {"Assets/Fonts/Main.ttf", "Assets/UI/Atlas.png"};
    index.AssetInfos()[asset->Path()] = asset;

    // The numbers sit at the edges of their types: a checksum with all bits set and one with only
    // the top and bottom bits, a size too large for 32 bits, a negative size, and zero with an
    // empty hash.
    for (auto [path, crc, size, hash] : {std::tuple<const char*, uint32_t, int64_t, const char*>{
                                             "ui/common", 0xFFFFFFFFu, 123456789012LL, "h1"},
                                         {"fonts/main", 0u, 0, ""},
                                         {"cars/\xE8\xBD\xA6", 0x80000001u, -5, "\xE6\x97\xA5"}})
    {
        auto info = std::make_shared<ResourceInfo>();
        info->Path = path;
        info->Crc32 = crc;
        info->Size = size;
        info->Hash = hash;
        // The map key has to equal the record's own Path, because ExpectSameContent looks records
        // up by key and then compares the Path stored inside them.
        index.ResourceInfos()[path] = info;
    }
}

// Compares two indexes field by field. Groups are matched by position, so their order must survive
// a round trip, while the three maps are matched by key.
void ExpectSameContent(const AssetIndexBase& a, const AssetIndexBase& b)
{
    // The size check comes first because the loop indexes both lists with the same counter.
    // ASSERT_EQ leaves only this helper on a mismatch; the calling test carries on.
    ASSERT_EQ(a.ResourceGroupInfos().size(), b.ResourceGroupInfos().size());
    for (size_t i = 0; i < a.ResourceGroupInfos().size(); ++i)
    {
        EXPECT_EQ(a.ResourceGroupInfos()[i]->GroupId(), b.ResourceGroupInfos()[i]->GroupId());
        EXPECT_EQ(a.ResourceGroupInfos()[i]->ResourcePaths(), b.ResourceGroupInfos()[i]->ResourcePaths());
    }
    // Equal sizes plus a successful lookup of each key of a in b mean both maps hold the same
    // keys. A missing key makes at() throw, which also fails the test.
    ASSERT_EQ(a.ResourceBasicInfos().size(), b.ResourceBasicInfos().size());
    for (const auto& [path, info] : a.ResourceBasicInfos())
    {
        const auto& other = b.ResourceBasicInfos().at(path);
        EXPECT_EQ(info->Path, other->Path);
        EXPECT_EQ(info->GroupId, other->GroupId);
        EXPECT_EQ(info->DependingResourcePaths(), other->DependingResourcePaths());
    }
    ASSERT_EQ(a.AssetInfos().size(), b.AssetInfos().size());
    for (const auto& [path, info] : a.AssetInfos())
    {
        const auto& other = b.AssetInfos().at(path);
        EXPECT_EQ(info->Path(), other->Path());
        EXPECT_EQ(info->ResourcePath(), other->ResourcePath());
        EXPECT_EQ(info->DependencyAssetPaths(), other->DependencyAssetPaths());
    }
    ASSERT_EQ(a.ResourceInfos().size(), b.ResourceInfos().size());
    for (const auto& [path, info] : a.ResourceInfos())
    {
        const auto& other = b.ResourceInfos().at(path);
        EXPECT_EQ(info->Path, other->Path);
        EXPECT_EQ(info->Crc32, other->Crc32);
        EXPECT_EQ(info->Size, other->Size);
        EXPECT_EQ(info->Hash, other->Hash);
    }
}

}  // namespace

TEST(AssetIndexLayout, EmptyIndexesAreHeaderAndZeroCounts)
{
    AssetIndexForReadWrite readWrite;
    // The header is a length-prefixed string, 03 then "PRI". The 16 zero bytes are four 4-byte
    // counts: groups, basic infos, assets and resources.
    EXPECT_EQ(Write(readWrite), Concat({{0x03, 0x50, 0x52, 0x49}, Bytes(16, 0)}));

    AssetIndexForInstaller installer;
    installer.SetPlatform("Android");
    installer.SetBundleVersion("1.2");
    installer.SetInternalAssetVersion(0x01020304);
    // The installer kind puts platform, bundle version and internal asset version between header
    // and counts. The version is little-endian, so 0x01020304 appears as 04 03 02 01.
    Bytes expected =
        Concat({{0x03, 'C', 'R', 'I'}, Str("Android"), Str("1.2"), {0x04, 0x03, 0x02, 0x01}, Bytes(16, 0)});
    EXPECT_EQ(Write(installer), expected);

    AssetIndexForRemote remote;
    // With nothing set, platform and bundle version are empty strings of one zero byte each. The
    // 20 zeros after them are the 4-byte version and the four counts.
    EXPECT_EQ(Write(remote), Concat({{0x03, 'R', 'R', 'I', 0x00, 0x00}, Bytes(20, 0)}));

    AssetIndexForInstaller back;
    Read(back, expected);
    EXPECT_EQ(back.Platform(), "Android");
    EXPECT_EQ(back.BundleVersion(), "1.2");
    EXPECT_EQ(back.InternalAssetVersion(), 0x01020304);
}

TEST(AssetIndexLayout, OneResourceReadWriteIndexIsThe36ByteExample)
{
    // The 36 bytes add up as 4 for the header, 12 for three zero counts, 4 for the resource count,
    // then 2 for path "a", 4 for the checksum, 8 for the size and 2 for hash "h".
    const Bytes example = {0x03, 0x50, 0x52, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x61, 0x01, 0x00,
                           0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x68};
    ASSERT_EQ(example.size(), 36u);

    AssetIndexForReadWrite index;
    auto info = std::make_shared<ResourceInfo>();
    info->Path = "a";
    info->Crc32 = 1;
    info->Size = 2;
    info->Hash = "h";
    index.ResourceInfos()["a"] = info;
    EXPECT_EQ(Write(index), example);

    AssetIndexForReadWrite back;
    // Reading starts from the literal bytes and not from the writer's output, so a mistake shared
    // by reader and writer can't cancel itself out.
    Read(back, example);
    ASSERT_EQ(back.ResourceInfos().size(), 1u);
    const ResourceInfo& r = *back.ResourceInfos().at("a");
    EXPECT_EQ(r.Path, "a");
    EXPECT_EQ(r.Crc32, 1u);
    EXPECT_EQ(r.Size, 2);
    EXPECT_EQ(r.Hash, "h");
}

TEST(AssetIndexLayout, StringLengthCountsUtf8BytesAsVarint)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.WriteString("\xE6\x97\xA5\xE6\x9C\xAC");  // two 3-byte characters
    writer.WriteString(std::string(200, 'x'));
    writer.WriteString("");
    Bytes bytes = stream.ToArray();
    // The prefix counts bytes, so two characters of three bytes give 6. The text fills offsets 1
    // to 6, which puts the next string's prefix at offset 7.
    EXPECT_EQ(bytes[0], 0x06);
    // 200 does not fit in seven bits. Its low seven bits are 72 (0x48), stored with the
    // continuation bit as 0xC8, and the remaining 200 / 128 = 1 follows as 0x01.
    EXPECT_EQ(bytes[7], 0xC8);
    EXPECT_EQ(bytes[8], 0x01);
    // An empty string is still written, as a single zero length byte. Leaving it out would make
    // the reader take the next field's bytes as a length.
    EXPECT_EQ(bytes.back(), 0x00);
    EXPECT_EQ(bytes.size(), 7u + 2 + 200 + 1);

    MemoryStream in{std::span<const uint8_t>(bytes)};
    BinaryReader reader(in);
    EXPECT_EQ(reader.ReadString(), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(reader.ReadString(), std::string(200, 'x'));
    EXPECT_EQ(reader.ReadString(), "");
}

// The fixture holds no state. It exists so that each TYPED_TEST below is instantiated once per
// index kind in IndexKinds, and a new kind is covered by adding it to that list.
template <class T>
class AssetIndexRoundTrip : public ::testing::Test
{
};
using IndexKinds = ::testing::Types<AssetIndexForInstaller, AssetIndexForRemote, AssetIndexForReadWrite>;
TYPED_TEST_SUITE(AssetIndexRoundTrip, IndexKinds);

TYPED_TEST(AssetIndexRoundTrip, WriteThenReadGivesEqualContent)
{
    TypeParam index;
    Fill(index);
    // The branch is dropped at compile time for kinds not derived from AssetIndexAugmented. An
    // ordinary if would still have to compile these setters for a kind that lacks them.
    if constexpr (std::is_base_of_v<AssetIndexAugmented, TypeParam>)
    {
        index.SetPlatform("iOS");
        index.SetBundleVersion("\xE7\x89\x88 3.1");
        index.SetInternalAssetVersion(-42);
    }
    Bytes bytes = Write(index);
    // Four bytes are one length byte and a three-letter header, so a header of another length
    // would need this range changed.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Str(index.Header()));

    TypeParam back;
    Read(back, bytes);
    ExpectSameContent(index, back);
    if constexpr (std::is_base_of_v<AssetIndexAugmented, TypeParam>)
    {
        EXPECT_EQ(back.Platform(), "iOS");
        EXPECT_EQ(back.BundleVersion(), "\xE7\x89\x88 3.1");
        EXPECT_EQ(back.InternalAssetVersion(), -42);
    }
}

// The target is filled before the read, so a reader that merged new records into old ones would
// leave groups, basic infos and assets behind and fail here.
TYPED_TEST(AssetIndexRoundTrip, ReadingReplacesEveryOldRecord)
{
    TypeParam source;
    auto info = std::make_shared<ResourceInfo>();
    info->Path = "only";
    source.ResourceInfos()["only"] = info;
    Bytes bytes = Write(source);

    TypeParam index;
    Fill(index);
    Read(index, bytes);
    EXPECT_TRUE(index.ResourceGroupInfos().empty());
    EXPECT_TRUE(index.ResourceBasicInfos().empty());
    EXPECT_TRUE(index.AssetInfos().empty());
    ASSERT_EQ(index.ResourceInfos().size(), 1u);
    EXPECT_TRUE(index.ResourceInfos().contains("only"));
}

TYPED_TEST(AssetIndexRoundTrip, EveryTruncationFailsWithEndOfStream)
{
    TypeParam index;
    Fill(index);
    Bytes bytes = Write(index);
    // Tries each proper prefix, from no bytes up to all but the last. The full length is left out
    // because it reads successfully. A path cut in the middle must report the end of the stream
    // too, not a badly formed path.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        TypeParam back;
        Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Read(back, part), EndOfStreamException) << "cut at " << cut;
    }
}

// An index read and written again without a change gives back the bytes it was read from (what
// lets a save of an unchanged read-write index be skipped), for maps and sets of many entries.
TEST(AssetIndexRead, AnIndexReadAndWrittenAgainKeepsItsBytes)
{
    // Factories are used because each kind is needed three times as a fresh, empty object: one
    // built by hand, one read from the first bytes and one read from the second.
    std::vector<std::function<std::unique_ptr<AssetIndexBase>()>> kinds = {
        [] { return std::make_unique<AssetIndexForInstaller>(); },
        [] { return std::make_unique<AssetIndexForRemote>(); },
        [] { return std::make_unique<AssetIndexForReadWrite>(); }};
    for (const auto& make : kinds)
    {
        std::unique_ptr<AssetIndexBase> built = make();
        auto group = std::make_shared<ResourceGroupInfo>();
        group->SetGroupId(3);
        for (int i = 0; i < 3000; ++i)
        {
            const std::string path = "pack" + std::to_string(i % 17) + "/bundle_" + std::to_string(i);
            group->ResourcePaths().insert(path);
            auto basic = std::make_shared<ResourceBasicInfo>();
            basic->Path = path;
            basic->GroupId = 3;
            // Gives each record zero to four dependencies, wrapping at 3000. For i = 2998 they are
            // bundle_5, bundle_12 and bundle_19 under pack0, although the record for bundle_5 is
            // in pack5, so reading must accept names that match no record.
            for (int d = 1; d <= i % 5; ++d)
            {
                basic->DependingResourcePaths().insert("pack0/bundle_" + std::to_string((i + d * 7) % 3000));
            }
            built->ResourceBasicInfos()[path] = basic;
            auto asset = std::make_shared<AssetInfo>();
            asset->SetPath("Assets/" + path + ".prefab");
            asset->SetResourcePath(path);
            built->AssetInfos()[asset->Path()] = asset;
            auto info = std::make_shared<ResourceInfo>();
            info->Path = path;
            // The unsigned product wraps modulo 2^32, which is well defined and spreads the values
            // over the whole range: i = 2 gives 1013904226.
            info->Crc32 = static_cast<uint32_t>(i) * 2654435761u;
            info->Size = i;
            info->Hash = "h" + std::to_string(i);
            built->ResourceInfos()[path] = info;
        }
        built->ResourceGroupInfos() = {group};
        const Bytes first = Write(*built);
        std::unique_ptr<AssetIndexBase> once = make();
        Read(*once, first);
        const Bytes second = Write(*once);
        // Only the length is compared with the hand-built index, whose entry order may differ from
        // that of an index that was read. Byte equality is required of the next pass, which reads
        // second and must write second again.
        EXPECT_EQ(second.size(), first.size());
        std::unique_ptr<AssetIndexBase> twice = make();
        Read(*twice, second);
        // A plain truth check with the header as message names the failing kind without printing
        // two large byte arrays.
        EXPECT_TRUE(Write(*twice) == second) << once->Header();
    }
}

TEST(AssetIndexRead, HeaderMismatchLeavesTheIndexUnchanged)
{
    AssetIndexForInstaller installer;
    Fill(installer);
    installer.SetPlatform("Android");
    installer.SetInternalAssetVersion(9);
    Bytes before = Write(installer);

    AssetIndexForReadWrite readWrite;
    Bytes pri = Write(readWrite);
    // The header is compared before anything in the target is cleared or overwritten. The message
    // names the reading index's header first and the one found in the data second.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { Read(installer, pri); }),
              "Expected header is 'CRI', but actual header is 'PRI'.");
    // Writing the index again and comparing all bytes covers each stored field at once, so a
    // partial change anywhere in the records would show.
    EXPECT_EQ(Write(installer), before);
    EXPECT_EQ(installer.Platform(), "Android");
    EXPECT_EQ(installer.InternalAssetVersion(), 9);
}

TEST(AssetIndexRead, RepeatedSetPathIsOneMemberButRepeatedRecordFails)
{
    // One group with id 5 that announces two paths, both "x", followed by zero counts for basic
    // infos, assets and resources. Both strings must be consumed even though the second adds
    // nothing, or the counts after them would be misread.
    Bytes group = Concat({{0x03, 'P', 'R', 'I'},
                          kOne32,
                          {5, 0, 0, 0},
                          {2, 0, 0, 0},
                          Str("x"),
                          Str("x"),
                          kZero32,
                          kZero32,
                          kZero32});
    AssetIndexForReadWrite index;
    Read(index, group);
    ASSERT_EQ(index.ResourceGroupInfos().size(), 1u);
    EXPECT_EQ(index.ResourceGroupInfos()[0]->GroupId(), 5);
    EXPECT_EQ(index.ResourceGroupInfos()[0]->ResourcePaths(), PathSet{"x"});

    Bytes resource = Concat({Str("a"), {1, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, Str("h")});
    Bytes twice =
        Concat({{0x03, 'P', 'R', 'I'}, kZero32, kZero32, kZero32, {2, 0, 0, 0}, resource, resource});
    AssetIndexForReadWrite dup;
    // Records are added to a map that refuses a second entry with the same key, and the message
    // carries that key. Overwriting instead would silently lose the first record.
    EXPECT_EQ(ErrorOf<ArgumentException>([&] { Read(dup, twice); }),
              "An item with the same key has already been added. Key: a");
}

TEST(AssetIndexRead, NegativeCountReadsNoRecordsAndGoesOn)
{
    Bytes resource = Concat({Str("a"), {1, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, Str("h")});
    // The first three counts are -1, -2147483648 and -2 in little-endian form. Each acts like zero
    // and takes up only its own four bytes, so the resource count that follows is still read from
    // the right place.
    Bytes bytes = Concat({{0x03, 'P', 'R', 'I'},
                          {0xFF, 0xFF, 0xFF, 0xFF},
                          {0, 0, 0, 0x80},
                          {0xFE, 0xFF, 0xFF, 0xFF},
                          kOne32,
                          resource,
                          {0xAA, 0xBB}});  // trailing bytes are ignored
    AssetIndexForReadWrite index;
    Fill(index);
    Read(index, bytes);
    EXPECT_TRUE(index.ResourceGroupInfos().empty());
    EXPECT_TRUE(index.ResourceBasicInfos().empty());
    EXPECT_TRUE(index.AssetInfos().empty());
    EXPECT_EQ(index.ResourceInfos().size(), 1u);
}

TEST(AssetIndexRead, ErrorAfterTheHeaderKeepsLaterCollections)
{
    AssetIndexForReadWrite index;
    Fill(index);
    // Groups read (none), then the basic-info count promises a record that is not there.
    Bytes bytes = Concat({{0x03, 'P', 'R', 'I'}, kZero32, kOne32});
    EXPECT_THROW(Read(index, bytes), EndOfStreamException);
    // Each collection is emptied when its own turn comes. Groups and basic infos are already gone
    // when the stream ends, while the one asset and three resources from Fill are still there, so
    // after such an error the index is a mixture until Clear is called.
    EXPECT_TRUE(index.ResourceGroupInfos().empty());
    EXPECT_TRUE(index.ResourceBasicInfos().empty());
    EXPECT_EQ(index.AssetInfos().size(), 1u);
    EXPECT_EQ(index.ResourceInfos().size(), 3u);
    index.Clear();
    EXPECT_TRUE(index.ResourceInfos().empty() && index.AssetInfos().empty());
}

TEST(AssetIndexRead, UnsafePathsFailWithFormatErrorWherEverTheyAppear)
{
    // A path is refused when it is empty, starts or ends with a slash, has an empty segment, has a
    // segment that is exactly "..", or contains a backslash or a zero byte. The explicit lengths
    // keep the zero bytes, which would otherwise end the literal.
    const std::vector<std::string> unsafe = {
        "", "/etc/passwd", "..", "../x", "a/../b", "a/..", "a\\b", std::string("a\0b", 3), "a//b", "a/", "/",
        // Longer than a machine word, so word-wise scans meet
        // the bad bytes at every offset.
        "abcdef/../x", "abcdefg/..", "abcdefgh/../i", std::string("abcdefghi\0", 10), "assets/ui\\x",
        "assets/ui/textures//a.png", "assets/ui/textures/"};
    // Dots are refused only as a whole ".." segment, so "...", "x..y" and a leading dot pass, as
    // do non-ASCII bytes.
    const std::vector<std::string> safe = {"a",
                                           "a/b.c",
                                           ".hidden/x",
                                           "a/.../b",
                                           "x..y",
                                           "\xE8\xBD\xA6/\xE6\x97\xA5",
                                           "assets/ui/textures/a..b.png",
                                           "abcdefgh/ijklmnop/qrstuvwx.y"};

    // Each place a path is read, built around the path under test.
    using Builder = std::function<Bytes(const std::string&)>;
    // Takes the length from the string object, so embedded zero bytes are counted and copied. The
    // one-byte prefix is enough because all the test paths are far shorter than 128 bytes.
    auto S = [](const std::string& s) {
        return Concat({{static_cast<uint8_t>(s.size())}, Bytes(s.begin(), s.end())});
    };
    const Bytes pri = {0x03, 'P', 'R', 'I'};
    // Each builder places the tested path in one field and fills the rest with the smallest valid
    // data, so an exception can only come from that path. The captured pri and S outlive the
    // builders.
    std::vector<std::pair<const char*, Builder>> places = {
        {"group path",
         [&](const std::string& p) {
             return Concat({pri, kOne32, kZero32, kOne32, S(p), kZero32, kZero32, kZero32});
         }},
        {"basic path",
         [&](const std::string& p) {
             return Concat({pri, kZero32, kOne32, S(p), kZero32, kZero32, kZero32, kZero32});
         }},
        {"depending path",
         [&](const std::string& p) {
             return Concat({pri, kZero32, kOne32, S("k"), kZero32, kOne32, S(p), kZero32, kZero32});
         }},
        {"asset path",
         [&](const std::string& p) {
             return Concat({pri, kZero32, kZero32, kOne32, S(p), S("r"), kZero32, kZero32});
         }},
        {"asset resource path",
         [&](const std::string& p) {
             return Concat({pri, kZero32, kZero32, kOne32, S("k"), S(p), kZero32, kZero32});
         }},
        {"dependency asset path",
         [&](const std::string& p) {
             return Concat({pri, kZero32, kZero32, kOne32, S("k"), S("r"), kOne32, S(p), kZero32});
         }},
        {"resource path",
         [&](const std::string& p) {
             // A resource record needs its checksum, its eight size bytes and a hash after the
             // path. Without them an accepted path would fail with an end of stream instead.
             return Concat({pri, kZero32, kZero32, kZero32, kOne32, S(p), kZero32, Bytes(8, 0), S("h")});
         }},
    };
    for (const auto& [place, build] : places)
    {
        for (const std::string& path : unsafe)
        {
            AssetIndexForReadWrite index;
            EXPECT_THROW(Read(index, build(path)), FormatException) << place << " '" << path << "'";
        }
        for (const std::string& path : safe)
        {
            AssetIndexForReadWrite index;
            EXPECT_NO_THROW(Read(index, build(path))) << place << " '" << path << "'";
        }
    }
}

TEST(AssetIndexRead, ClearResetsTheAugmentedValues)
{
    // A kind with platform and version fields is needed here, since Clear must reset both the
    // shared collections and these extra values.
    AssetIndexForRemote index;
    Fill(index);
    index.SetPlatform("Android");
    index.SetBundleVersion("1");
    index.SetInternalAssetVersion(3);
    index.Clear();
    EXPECT_TRUE(index.ResourceInfos().empty() && index.AssetInfos().empty() &&
                index.ResourceGroupInfos().empty() && index.ResourceBasicInfos().empty());
    EXPECT_EQ(index.Platform(), "");
    EXPECT_EQ(index.BundleVersion(), "");
    EXPECT_EQ(index.InternalAssetVersion(), 0);
}

TEST(AssetIndexRemoteFileInfoTest, ChecksVersionThenSize)
{
    struct Case
    {
        int32_t version;
        int64_t size;
        const char* param;  // null when accepted
    };
    // The first case breaks both rules and expects the version to be named, which fixes the order
    // of the checks. The last one uses 1 and 1, the smallest values accepted, and shows that a
    // checksum of zero is allowed.
    for (Case c : {Case{0, 0, "internalAssetVersion"}, Case{-1, 5, "internalAssetVersion"},
                   Case{1, 0, "fileSize"}, Case{1, -7, "fileSize"}, Case{1, 1, nullptr}})
    {
        if (c.param == nullptr)
        {
            AssetIndexRemoteFileInfo info(c.version, 0, c.size);
            EXPECT_EQ(info.InternalAssetVersion(), c.version);
            EXPECT_EQ(info.Crc32(), 0u);
            EXPECT_EQ(info.FileSize(), c.size);
            continue;
        }
        try
        {
            AssetIndexRemoteFileInfo info(c.version, 0, c.size);
            // ADD_FAILURE records the problem and lets the loop go on to the remaining cases,
            // where FAIL would leave the test.
            ADD_FAILURE() << "accepted " << c.version << ", " << c.size;
        }
        catch (const ArgumentOutOfRangeException& e)
        {
            // The parameter name is carried apart from the text, so what() holds only the bare
            // message and the two are checked separately.
            EXPECT_EQ(e.ParamName(), c.param);
            EXPECT_STREQ(e.what(), "Must be positive.");
        }
    }
}
