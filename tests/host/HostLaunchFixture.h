// HostLaunchFixture: the sample deployment packed into a temp folder, development servers on free
// loopback ports serving it, and the kestrel-host command line that boots it.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DevServerRequestLog.h"
#include "devserver/Server.h"
#include "pack/Packer.h"
#include "support/TempDir.h"

namespace HostTesting
{

// Servers are stopped before the folder goes: they are declared after it and stopped in
// TearDown. Each device (data and cache folders) is a folder of its own under the temp folder.
class HostLaunchFixture : public ::testing::Test
{
protected:
    // Boots to the game's start and a few frames on; a minute is only the limit of a stuck run.
    static constexpr const char* kRunToStart = "--fps 200 --seconds 60 --quit-after-start 10";

    HostLaunchFixture() { std::filesystem::create_directories(ServerFolder()); }

    void TearDown() override
    {
        for (const std::unique_ptr<DevServer::Server>& server : m_Servers)
        {
            server->Stop();
        }
        m_Servers.clear();
    }

    std::filesystem::path Root() const { return m_Root.Path(); }
    std::filesystem::path AppFolder() const { return Root() / "app"; }
    std::filesystem::path ServerFolder() const { return Root() / "server"; }
    std::filesystem::path SceneFile() const { return AppFolder() / "scenes/Launch.json"; }

    // A development server serving the server folder; its log lines go to log when given.
    DevServer::Server& StartServer(const DevServerRequestLog* log = nullptr)
    {
        DevServer::ServerOptions options;
        options.root = ServerFolder().string();
        m_Servers.push_back(
            std::make_unique<DevServer::Server>(options, log ? log->Sink() : DevServer::Server::LogSink()));
        m_Servers.back()->Start();
        return *m_Servers.back();
    }

    // Packs the sample: rootUrls are the update roots in order (the first is also the version
    // server); the game server is the first server started. The servers' game halves take the
    // packed deployment's keys.
    Pack::PackResult PackSample(const std::vector<std::string>& rootUrls,
                                const std::filesystem::path& source = SampleSource())
    {
        Pack::PackRequest request;
        request.source = source;
        request.appOut = AppFolder();
        request.serverOut = ServerFolder();
        request.serverUrls = rootUrls;
        if (m_Servers.empty())
        {
            throw std::logic_error("start a server before packing: the scene names its ports");
        }
        request.gameServerHost = "127.0.0.1";
        request.gameServerPort = m_Servers.front()->TcpPort();
        Pack::PackResult packed = Pack::Packer::Pack(request);
        DevServer::Server::LoadSettingsFile((AppFolder() / "deployment.json").string());
        return packed;
    }

    static std::filesystem::path SampleSource()
    {
        return std::filesystem::path(KESTREL_SOURCE_DIR) / "samples/deployment";
    }

    // A copy of the sample deployment under the temp folder, for a test to change before packing.
    std::filesystem::path CopySample() const
    {
        const std::filesystem::path copy = Root() / "source";
        std::filesystem::copy(SampleSource(), copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    // kestrel-host on the packed app with the device's folders and the given run options.
    std::string HostArguments(const std::string& runOptions = kRunToStart,
                              const std::string& device = "device") const
    {
        const std::filesystem::path folder = Root() / device;
        return "--package '" + AppFolder().string() + "' --scene '" + SceneFile().string() + "' --data '" +
               (folder / "data").string() + "' --cache '" + (folder / "cache").string() + "' " + runOptions;
    }

    // The files a fresh device downloads: every resource that is not in the app package.
    static std::vector<Pack::PackedResource> Downloaded(const Pack::PackResult& packed)
    {
        std::vector<Pack::PackedResource> files;
        for (const Pack::PackedResource& resource : packed.resources)
        {
            if (!resource.installer)
            {
                files.push_back(resource);
            }
        }
        return files;
    }

    // A resource file's path under the server folder: "<remote folder>/<path>_<crc>.dat".
    static std::string ServerFilePath(const Pack::PackResult& packed, const Pack::PackedResource& resource)
    {
        return packed.remoteFolder + "/" + resource.path + "_" + std::to_string(resource.crc32) + ".dat";
    }

    static std::string ReadFile(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            throw std::runtime_error("cannot read " + file.string());
        }
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static rapidjson::Document ReadJson(const std::filesystem::path& file)
    {
        const std::string text = ReadFile(file);
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        if (document.HasParseError())
        {
            throw std::runtime_error(file.string() + ": " +
                                     rapidjson::GetParseError_En(document.GetParseError()));
        }
        return document;
    }

    // Reads a JSON file, lets edit change it, writes it back.
    static void EditJson(const std::filesystem::path& file,
                         const std::function<void(rapidjson::Document&)>& edit)
    {
        rapidjson::Document document = ReadJson(file);
        edit(document);
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << buffer.GetString();
    }

    // Makes the scene object at objectPath ("UI/ForceUpdate") show when it becomes active: a
    // Heartbeat on it logs "<message> started on '<objectPath>'" at its first frame there.
    void AddActivationProbe(const std::string& objectPath, const std::string& message) const
    {
        EditJson(SceneFile(),
                 [&](rapidjson::Document& scene)
                 {
                     rapidjson::Value* object = FindObject(scene["objects"], objectPath);
                     if (!object)
                     {
                         throw std::runtime_error("the scene has no object '" + objectPath + "'");
                     }
                     auto& alloc = scene.GetAllocator();
                     rapidjson::Value fields(rapidjson::kObjectType);
                     fields.AddMember("m_Interval", 0.0, alloc);
                     fields.AddMember("m_Message", rapidjson::Value(message.c_str(), alloc), alloc);
                     rapidjson::Value probe(rapidjson::kObjectType);
                     probe.AddMember("type", "Heartbeat", alloc);
                     probe.AddMember("fields", fields, alloc);
                     (*object)["components"].PushBack(probe, alloc);
                 });
    }

private:
    static rapidjson::Value* FindObject(rapidjson::Value& objects, std::string_view path)
    {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        for (rapidjson::Value& object : objects.GetArray())
        {
            if (object["name"].GetString() != name)
            {
                continue;
            }
            if (slash == std::string_view::npos)
            {
                return &object;
            }
            return object.HasMember("children") ? FindObject(object["children"], path.substr(slash + 1))
                                                : nullptr;
        }
        return nullptr;
    }

    KestrelTest::TempDir m_Root{"kestrel-host-launch"};
    std::vector<std::unique_ptr<DevServer::Server>> m_Servers;
};

}  // namespace HostTesting
