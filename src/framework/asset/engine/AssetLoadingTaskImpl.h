// AssetLoadingTaskImpl: the engine load of one named asset from a loaded bundle, with retries.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "kestrel/engine/assets/AssetBundleRequest.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"

namespace VEX::Kestrel::Engine::Asset
{

// Asks the engine for the asset; a request that ends with no object is made again until
// MaxRetries attempts have returned nothing, then ErrorMessage is "Failed to load asset '{0}'
// from asset bundle '{1}'.". The engine's completion handler drives it; OnUpdate does nothing.
class AssetLoadingTaskImpl final : public Core::Asset::IAssetLoadingTaskImpl
{
public:
    static constexpr int DefaultMaxRetries = 5;

    explicit AssetLoadingTaskImpl(int maxRetries = DefaultMaxRetries) : MaxRetries(maxRetries) {}
    ~AssetLoadingTaskImpl() override;
    AssetLoadingTaskImpl(const AssetLoadingTaskImpl&) = delete;
    AssetLoadingTaskImpl& operator=(const AssetLoadingTaskImpl&) = delete;

    const int MaxRetries;
    // Attempts that returned nothing.
    int RetryCount() const { return m_RetryCount; }

    bool IsDone() const override { return m_AssetRequest && m_AssetRequest->isDone(); }
    float Progress() const override { return m_AssetRequest ? m_AssetRequest->progress() : 0.0f; }
    const std::string& ErrorMessage() const override { return m_ErrorMessage; }
    // "Asset path is invalid." without a path, "Already started" while a request exists.
    void OnStart() override;
    // Warns "Asset bundle request not done for asset '{0}'." when a request is still running.
    void OnReset() override;
    void OnUpdate(Core::TimeStruct) override {}

    const std::any& ResourceObject() const override { return m_ResourceObject; }
    void SetResourceObject(std::any value) override { m_ResourceObject = std::move(value); }
    const std::string& AssetPath() const override { return m_AssetPath; }
    void SetAssetPath(std::string value) override { m_AssetPath = std::move(value); }
    const std::any& AssetObject() const override { return m_AssetObject; }

private:
    void Request();
    void OnCompleted(::Engine::AsyncOperation& operation);
    void DropRequest();
    std::string BundleText() const;

    std::any m_ResourceObject;
    std::string m_AssetPath;
    std::any m_AssetObject;
    std::string m_ErrorMessage;
    std::shared_ptr<::Engine::AssetBundleRequest> m_AssetRequest;
    int m_HandlerId = 0;
    int m_RetryCount = 0;
};

}  // namespace VEX::Kestrel::Engine::Asset
