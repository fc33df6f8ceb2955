// Asset bundles: the container round trip, loads that finish between frames, damaged files,
// unloading with and without the loaded objects, and the unused-asset sweep.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Ref.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace EngineTesting
{
namespace
{

using Engine::AssetBundle;
using Engine::AssetBundleWriter;
using Engine::Ref;
using Engine::TextAsset;

// Stands in front of the container in the test files, and its eight bytes match the default offset
// of Load. Most tests here follow one path: write a file under the test's own root, start a load,
// run one frame, then read the request. Header starts its hand-made files with the same bytes.
const std::vector<uint8_t> kPrefix = {1, 2, 3, 4, 5, 6, 7, 8};

// Load and LoadText each run a frame, which also finishes other operations that are waiting. A
// test that needs a request to stay pending has to start it after its last call to either helper.
class AssetBundleTest : public EngineTest
{
protected:
    // The offset later given to the load must equal the length of the prefix written here: 8 by
    // default, 20 or 0 where a test passes its own.
    std::string WriteBundle(const std::string& file, const AssetBundleWriter& writer,
                            std::span<const uint8_t> prefix = kPrefix)
    {
        std::string path = (root() / file).string();
        writer.WriteFile(path, prefix);
        return path;
    }

    // Bypasses the writer, so a test can store containers that the writer would refuse to build.
    std::string WriteRaw(const std::string& file, const std::vector<uint8_t>& bytes)
    {
        std::string path = (root() / file).string();
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before its path is returned. Binary mode keeps the bytes from being translated.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The names are added out of alphabetical order, which lets a test see that the bundle lists
    // them sorted.
    static AssetBundleWriter TwoTexts()
    {
        AssetBundleWriter writer;
        writer.AddText("Assets/LuaScripts/list.txt", "Main\nGame\n");
        // The explicit length is needed because the first byte is NUL; built from the bare
        // literal, the string would be empty.
        writer.AddText("Assets/Data/table.bytes", std::string("\x00\x01\xff", 3));
        return writer;
    }

    // Loads a bundle and lets one frame finish it.
    Ref<AssetBundle> Load(const std::string& path, uint64_t offset = 8)
    {
        auto request = AssetBundle::LoadFromFileAsync(path, offset);
        Frames(1);
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "");
        // The Ref lets a test see the bundle's destruction: it turns false after Unload, where a
        // plain pointer would dangle.
        return Ref<AssetBundle>(request->assetBundle());
    }

    Ref<TextAsset> LoadText(AssetBundle& bundle, const std::string& name)
    {
        auto request = bundle.LoadAssetAsync(name);
        Frames(1);
        EXPECT_TRUE(request->isDone());
        return Ref<Engine::Object>(request->asset()).Cast<TextAsset>();
    }
};

TEST_F(AssetBundleTest, LoadsFinishInTheNextFrameNeverInsideTheCall)
{
    const std::string path = WriteBundle("ui.dat", TwoTexts());
    auto request = AssetBundle::LoadFromFileAsync(path, 8);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->progress(), 0.0f);
    EXPECT_EQ(request->assetBundle(), nullptr);
    std::vector<std::string> seen;
    // Records "early" if a handler is called before the operation is marked done, so the
    // comparison below checks the moment of the call as well as the order.
    request->AddCompleted([&](Engine::AsyncOperation& op)
                          { seen.push_back(op.isDone() ? "first" : "early"); });
    request->AddCompleted([&](Engine::AsyncOperation&) { seen.push_back("second"); });
    EXPECT_TRUE(seen.empty());

    Frames(1);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    AssetBundle* bundle = request->assetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->ToString(), "ui.dat (AssetBundle)");
    // Sorted by name, not in the order of adding: "Assets/Data" comes before "Assets/LuaScripts".
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Assets/Data/table.bytes", "Assets/LuaScripts/list.txt"}));
    EXPECT_TRUE(bundle->Contains("Assets/LuaScripts/list.txt"));
    // Only the full name matches; the last part of the path is not enough.
    EXPECT_FALSE(bundle->Contains("list.txt"));

    // A handler added after the end runs at once.
    bool late = false;
    request->AddCompleted([&](Engine::AsyncOperation&) { late = true; });
    EXPECT_TRUE(late);

    auto assetRequest = bundle->LoadAssetAsync("Assets/LuaScripts/list.txt");
    EXPECT_FALSE(assetRequest->isDone());
    Frames(1);
    ASSERT_TRUE(assetRequest->isDone());
    auto* text = dynamic_cast<TextAsset*>(assetRequest->asset());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Main\nGame\n");
    EXPECT_EQ(text->name(), "Assets/LuaScripts/list.txt");

    Ref<TextAsset> bytes = LoadText(*bundle, "Assets/Data/table.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes(), (std::vector<uint8_t>{0x00, 0x01, 0xff}));
    // Loaded once: the same name gives the same object.
    EXPECT_EQ(LoadText(*bundle, "Assets/LuaScripts/list.txt").Get(), text);
}

TEST_F(AssetBundleTest, HandlersCanBeRemovedAndOperationsMadeInAHandlerWaitForTheNextFrame)
{
    const std::string path = WriteBundle("a.dat", TwoTexts());
    auto request = AssetBundle::LoadFromFileAsync(path, 8);
    bool removedRan = false;
    const int id = request->AddCompleted([&](Engine::AsyncOperation&) { removedRan = true; });
    request->RemoveCompleted(id);
    // Declared outside the handler so that the request it starts outlives the call and can be
    // checked afterwards.
    std::shared_ptr<Engine::AssetBundleRequest> inner;
    request->AddCompleted([&](Engine::AsyncOperation&)
                          { inner = request->assetBundle()->LoadAssetAsync("Assets/Data/table.bytes"); });
    Frames(1);
    EXPECT_FALSE(removedRan);
    ASSERT_TRUE(inner);
    // The inner load was started while this frame was finishing the outer one. It must not be
    // completed in the same pass, so it takes a second frame.
    EXPECT_FALSE(inner->isDone());
    Frames(1);
    EXPECT_TRUE(inner->isDone());
    EXPECT_NE(inner->asset(), nullptr);
}

TEST_F(AssetBundleTest, AHandlerThatThrowsIsLoggedAndTheOthersStillRun)
{
    auto request = AssetBundle::LoadFromFileAsync(WriteBundle("a.dat", TwoTexts()), 8);
    bool secondRan = false;
    request->AddCompleted([](Engine::AsyncOperation&) { throw std::runtime_error("handler failed"); });
    request->AddCompleted([&](Engine::AsyncOperation&) { secondRan = true; });
    Frames(1);
    EXPECT_TRUE(secondRan);
    // The throw is caught per handler: it leaves one log entry of type Exception, and the next
    // handler is still called.
    auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("handler failed"), std::string::npos);
}

TEST_F(AssetBundleTest, TheOffsetSkipsThePrefixAndAnyOffsetWorks)
{
    // Twenty is neither the usual prefix length nor a multiple of it, so the reader cannot rely on
    // an aligned container.
    const std::vector<uint8_t> longer(20, 0xEE);
    EXPECT_TRUE(Load(WriteBundle("o20.dat", TwoTexts(), longer), 20));
    EXPECT_TRUE(Load(WriteBundle("o0.dat", TwoTexts(), {}), 0));
    // The right file read at the wrong offset is a damaged container.
    auto request = AssetBundle::LoadFromFileAsync(WriteBundle("o8.dat", TwoTexts()), 0);
    Frames(1);
    EXPECT_EQ(request->assetBundle(), nullptr);
    // At offset 0 the reader meets the prefix bytes 1, 2, 3, 4 where it expects K, A, B, N.
    EXPECT_NE(request->error().find("magic"), std::string::npos) << request->error();
}

// Little-endian helpers for hand-made containers.
void U16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Lowest byte first whatever the host's byte order: 0xFFFFFFF0 is stored as F0 FF FF FF.
void U32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
    {
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
}
// Gives 20 bytes: the prefix (8), the magic (4), the version (4) and the count (4). The count is
// written as given, whether or not that many entries follow, which is what several cases depend
// on.
std::vector<uint8_t> Header(uint32_t version, uint32_t count)
{
    std::vector<uint8_t> v(kPrefix);
    v.insert(v.end(), {'K', 'A', 'B', 'N'});
    U32(v, version);
    U32(v, count);
    return v;
}
// Appends one table row: a two-byte name length, the name, the tag and a four-byte data length. A
// one-letter name makes a row of 8 bytes. The data itself is left to the caller, so the stated
// length can disagree with it.
void Entry(std::vector<uint8_t>& v, const std::string& name, uint8_t tag, uint32_t length)
{
    U16(v, static_cast<uint16_t>(name.size()));
    v.insert(v.end(), name.begin(), name.end());
    v.push_back(tag);
    U32(v, length);
}

// Each case names a fragment of the error it must cause. A case has to be sound up to its one
// defect, or an earlier check would answer with another reason.
TEST_F(AssetBundleTest, DamagedOrShortFilesFailCleanlyWithAReason)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the offset", {1, 2, 3}, "is shorter (3 bytes) than the offset 8"});
    // The file is exactly as long as the offset, so it passes the check above, but no byte is left
    // for the header.
    cases.push_back({"empty after the prefix", kPrefix, "shorter than the container header"});
    {
        std::vector<uint8_t> v = Header(1, 0);
        // Index 8 is the first byte after the prefix, the K of the magic.
        v[8] = 'X';
        cases.push_back({"wrong magic", v, "magic"});
    }
    cases.push_back({"unknown version", Header(2, 0), "format version 2"});
    // A count that would allocate gigabytes if believed.
    cases.push_back({"huge count", Header(1, 0xFFFFFFFFu), "asset count 4294967295"});
    {
        std::vector<uint8_t> v = Header(1, 2);
        Entry(v, "a", 1, 0);
        // The second row promises a name of 5 bytes. The 6 bytes that follow cover the name and
        // the tag, leaving nothing for the data length. With 16 bytes after the header, a count of
        // two is still plausible.
        U16(v, 5);
        v.insert(v.end(), 6, 'x');
        cases.push_back({"cut table", v, "table is cut short"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        Entry(v, "", 1, 0);
        // The padding keeps the file longer than the row, so the zero name length is what gets
        // reported and not a short table.
        v.insert(v.end(), 8, 0);
        cases.push_back({"empty name", v, "name length of 0"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        // The length of 3 keeps the NUL inside the name; without it the name would be a valid "a".
        Entry(v, std::string("a\0b", 3), 1, 0);
        cases.push_back({"NUL in a name", v, "NUL"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        Entry(v, "a", 9, 0);
        cases.push_back({"unknown tag", v, "unknown type tag 9"});
    }
    {
        std::vector<uint8_t> v = Header(1, 2);
        Entry(v, "a", 1, 0);
        Entry(v, "a", 1, 0);
        cases.push_back({"duplicate name", v, "appears twice"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        // The data would start 20 bytes into the container. Adding this length in 32 bits would
        // wrap round to 4 and look valid, so the length has to be refused without such a sum.
        Entry(v, "a", 1, 0xFFFFFFF0u);
        v.push_back('x');
        cases.push_back({"data length beyond the file", v, "longer than the container"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        // Unlike the case above, a length of 4 is less than the whole container, but only 2 bytes
        // remain after the table.
        Entry(v, "a", 1, 4);
        v.insert(v.end(), {'a', 'b'});
        cases.push_back({"data cut short", v, "cut short"});
    }
    {
        std::vector<uint8_t> v = Header(1, 1);
        // One byte belongs to the asset, so the second is left over. The data must end exactly
        // where the file does.
        Entry(v, "a", 1, 1);
        v.insert(v.end(), {'a', 'b'});
        cases.push_back({"trailing bytes", v, "bytes after the last asset"});
    }

    int n = 0;
    for (const Case& test : cases)
    {
        // Cleared for each case, because the check below expects exactly one error from this load
        // alone.
        ClearLog();
        const std::string path = WriteRaw("bad" + std::to_string(n++) + ".dat", test.bytes);
        auto request = AssetBundle::LoadFromFileAsync(path, 8);
        Frames(1);
        EXPECT_TRUE(request->isDone()) << test.what;
        EXPECT_EQ(request->assetBundle(), nullptr) << test.what;
        EXPECT_NE(request->error().find(test.reason), std::string::npos)
            << test.what << ": " << request->error();
        EXPECT_NE(request->error().find(path), std::string::npos) << test.what;
        auto errors = Entries(Engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u) << test.what;
        // The log and the request carry the same text, so code that never reads the request's
        // error still leaves a full trace.
        EXPECT_EQ(errors[0].condition, request->error());
    }
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    // A file that does not exist fails like a damaged one: through the request and after a frame,
    // not by a throw from the call.
    auto missing = AssetBundle::LoadFromFileAsync((root() / "none.dat").string(), 8);
    Frames(1);
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_NE(missing->error().find("Unable to open"), std::string::npos);
}

TEST_F(AssetBundleTest, MissingNamesAndBundlesUnloadedFirstGiveNoAsset)
{
    Ref<AssetBundle> bundle = Load(WriteBundle("a.dat", TwoTexts()));
    ASSERT_TRUE(bundle);
    auto missing = bundle->LoadAssetAsync("nothing");
    auto orphaned = bundle->LoadAssetAsync("Assets/Data/table.bytes");
    // Both requests are still waiting when their bundle is destroyed. They must finish all the
    // same, with no asset, or code waiting for them would never go on.
    bundle->Unload(true);
    EXPECT_FALSE(bundle);
    Frames(1);
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    EXPECT_TRUE(orphaned->isDone());
    EXPECT_EQ(orphaned->asset(), nullptr);
}

TEST_F(AssetBundleTest, UnloadingWithObjectsNullsThemWithoutKeepsThemUntilTheSweep)
{
    const std::string path = WriteBundle("a.dat", TwoTexts());
    Ref<AssetBundle> first = Load(path);
    Ref<TextAsset> a = LoadText(*first, "Assets/LuaScripts/list.txt");
    ASSERT_TRUE(a);
    first->Unload(true);
    EXPECT_FALSE(first);
    EXPECT_FALSE(a);

    // Without its objects: they outlive the bundle; the sweep spares those still referred to.
    Ref<AssetBundle> second = Load(path);
    Ref<TextAsset> kept = LoadText(*second, "Assets/LuaScripts/list.txt");
    // No handle is kept past this statement, while the other text stays held by a Ref through the
    // sweep.
    ASSERT_TRUE(LoadText(*second, "Assets/Data/table.bytes"));
    second->Unload(false);
    EXPECT_FALSE(second);
    ASSERT_TRUE(kept);
    auto sweep = Engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(sweep->isDone());
    Frames(1);
    EXPECT_TRUE(sweep->isDone());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text(), "Main\nGame\n");
}

TEST_F(AssetBundleTest, TheSweepDestroysUnreferencedAssetsOfLiveBundlesTooButNotTheBundles)
{
    Ref<AssetBundle> bundle = Load(WriteBundle("a.dat", TwoTexts()));
    Ref<TextAsset> held = LoadText(*bundle, "Assets/LuaScripts/list.txt");
    // Learn of the second asset through a second handle that is kept, then dropped.
    Ref<TextAsset> watch = LoadText(*bundle, "Assets/Data/table.bytes");
    ASSERT_TRUE(watch);
    // Taken while the object is still alive; the id is all that is left to compare with after the
    // handle is dropped.
    const int watchedId = watch->GetInstanceID();
    watch.Reset();
    Engine::Resources::UnloadUnusedAssets();
    Frames(1);
    EXPECT_TRUE(bundle);
    EXPECT_TRUE(held);
    // Loaded again it is a new object.
    Ref<TextAsset> again = LoadText(*bundle, "Assets/Data/table.bytes");
    ASSERT_TRUE(again);
    // A different id shows that the sweep destroyed the first object and that the bundle made a
    // new one instead of returning a stale entry.
    EXPECT_NE(again->GetInstanceID(), watchedId);
}

TEST_F(AssetBundleTest, RefusedCallsThrow)
{
    // Refused arguments throw from the call itself, whereas a file that cannot be read is reported
    // in the request.
    EXPECT_THROW(AssetBundle::LoadFromFileAsync("", 8), Engine::EngineException);
    Ref<AssetBundle> bundle = Load(WriteBundle("a.dat", TwoTexts()));
    EXPECT_THROW(bundle->LoadAssetAsync(""), Engine::EngineException);
    std::string offThread;
    // The thread is joined within this statement, so offThread is complete before it is compared.
    // ErrorOf turns the exception into its message; one that escaped the thread would end the
    // process.
    std::thread(
        [&]
        {
            offThread = KestrelTest::ErrorOf<Engine::EngineException>(
                [] { AssetBundle::LoadFromFileAsync("x.dat", 8); });
        })
        .join();
    EXPECT_EQ(offThread, "AssetBundle.LoadFromFileAsync can only be called from the main thread.");
}

TEST_F(AssetBundleTest, TheWriterRefusesWhatTheReaderWould)
{
    AssetBundleWriter writer;
    writer.AddText("a", "x");
    EXPECT_THROW(writer.AddText("a", "y"), Engine::EngineException);
    EXPECT_THROW(writer.AddText("", "y"), Engine::EngineException);
    EXPECT_THROW(writer.AddText(std::string("a\0", 2), "y"), Engine::EngineException);
    // Names may have up to 1024 bytes: 1025 are refused here, and 1024 are accepted below.
    EXPECT_THROW(writer.AddText(std::string(1025, 'n'), "y"), Engine::EngineException);
    EXPECT_THROW(writer.Add("b", static_cast<Engine::AssetType>(7), {}), Engine::EngineException);
    writer.AddText(std::string(1024, 'n'), "");
    // Only "a" and the long name are counted, so a refused call leaves nothing behind in the
    // writer. The long name's empty text is valid too.
    EXPECT_EQ(Engine::AssetBundleFormat::Parse(writer.Build()).entries.size(), 2u);
}

TEST_F(AssetBundleTest, EndingThePlayerDestroysBundlesAndAssetsAndDropsPendingLoads)
{
    const std::string path = WriteBundle("a.dat", TwoTexts());
    Ref<AssetBundle> bundle = Load(path);
    Ref<TextAsset> text = LoadText(*bundle, "Assets/LuaScripts/list.txt");
    // Started after the helpers, whose frames would have finished it before the restart.
    auto pending = AssetBundle::LoadFromFileAsync(path, 8);
    RestartPlayer();
    EXPECT_FALSE(bundle);
    EXPECT_FALSE(text);
    Frames(1);
    // A dropped load never becomes done, even when frames run again, so nothing should wait across
    // a restart for it.
    EXPECT_FALSE(pending->isDone());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
}  // namespace EngineTesting
