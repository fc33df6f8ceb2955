// ResourceLoadingTaskImpl: the engine load of one asset bundle from its resource file.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"

namespace VEX::Kestrel::Engine::Asset
{

// Reads ResourceParentDir/ResourcePath".dat" from byte offset 8 (the 8 bytes before the bundle
// belong to the content build), with no checksum test; no retries. A failed load leaves
// "Failed to create asset bundle from path '{0}'." in ErrorMessage; a load the engine refuses to
// start is logged and its error text becomes ErrorMessage, so the bundle fails at once.
class ResourceLoadingTaskImpl final : public Core::Asset::IResourceLoadingTaskImpl
{
public:
    static constexpr uint64_t BundleOffset = 8;

    ResourceLoadingTaskImpl() = default;
    ~ResourceLoadingTaskImpl() override;
    ResourceLoadingTaskImpl(const ResourceLoadingTaskImpl&) = delete;
    ResourceLoadingTaskImpl& operator=(const ResourceLoadingTaskImpl&) = delete;

    bool IsDone() const override { return m_BundleCreateRequest && m_BundleCreateRequest->isDone(); }
    float Progress() const override
    {
        return m_BundleCreateRequest ? m_BundleCreateRequest->progress() : 0.0f;
    }
    const std::string& ErrorMessage() const override { return m_ErrorMessage; }
    // "Asset path is invalid." without a path, "Already started" while a request exists.
    void OnStart() override;
    // Warns "Asset bundle create request not done for path '{0}'." when a request still runs.
    void OnReset() override;
    void OnUpdate(Core::TimeStruct) override {}

    const std::string& ResourcePath() const override { return m_ResourcePath; }
    void SetResourcePath(std::string value) override { m_ResourcePath = std::move(value); }
    const std::string& ResourceParentDir() const override { return m_ResourceParentDir; }
    void SetResourceParentDir(std::string value) override { m_ResourceParentDir = std::move(value); }
    const std::any& ResourceObject() const override { return m_ResourceObject; }

private:
    void OnCompleted(::Engine::AsyncOperation& operation);
    void DropRequest();
    std::string JoinedPath() const;

    std::string m_ResourcePath;
    std::string m_ResourceParentDir;
    std::any m_ResourceObject;
    std::shared_ptr<::Engine::AssetBundleCreateRequest> m_BundleCreateRequest;
    int m_HandlerId = 0;
    std::string m_ErrorMessage;
};

}  // namespace VEX::Kestrel::Engine::Asset
