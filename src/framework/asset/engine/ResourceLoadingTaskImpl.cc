// ResourceLoadingTaskImpl: checks the resource path, joins it to its folder and asks the engine.
#include "kestrel/framework/asset/engine/ResourceLoadingTaskImpl.h"

#include <exception>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine::Asset
{

// Turns a resource path and folder into one asynchronous bundle load and keeps either the wrapped
// bundle or an error text. OnStart checks the path, starts the request and registers OnCompleted,
// which fills in the result; OnReset clears the task so that it can start again with another path.
// The registered callback captures this, so the destructor and OnReset both go through
// DropRequest, which detaches it before letting the request go.
ResourceLoadingTaskImpl::~ResourceLoadingTaskImpl()
{
    DropRequest();
}

// A folder "ui" or "ui/" with path "main" gives "ui/main" either way; the file extension is not
// part of the result.
std::string ResourceLoadingTaskImpl::JoinedPath() const
{
    if (m_ResourceParentDir.empty())
    {
        return m_ResourcePath;
    }
    if (m_ResourceParentDir.back() == '/')
    {
        return m_ResourceParentDir + m_ResourcePath;
    }
    return m_ResourceParentDir + "/" + m_ResourcePath;
}

void ResourceLoadingTaskImpl::OnStart()
{
    if (m_ResourcePath.empty())
    {
        throw Core::InvalidOperationException("Asset path is invalid.");
    }
    if (m_BundleCreateRequest)
    {
        throw Core::InvalidOperationException("Already started");
    }
    if (!Core::SafePath::IsRelative(m_ResourcePath))
    {
        // Never joined: the path would leave its folder.
        m_ErrorMessage =
            Core::Utility::Text::Format("Resource path '{0}' is not a safe relative path.", m_ResourcePath);
        return;
    }
    const std::string filePath = JoinedPath() + Core::Asset::Constant::ResourceFileExtension;
    try
    {
        m_BundleCreateRequest = ::Engine::AssetBundle::LoadFromFileAsync(filePath, BundleOffset);
    }
    catch (const std::exception& e)
    {
        const std::string text = ::Engine::Debug::ExceptionText(e);
        ::Engine::Debug::LogError("读取Assetbundle失败：-----" + text);
        m_ErrorMessage = text;
        return;
    }
    // The id is kept because DropRequest needs it to take this callback off again.
    m_HandlerId = m_BundleCreateRequest->AddCompleted([this](::Engine::AsyncOperation& operation)
                                                      { OnCompleted(operation); });
}

void ResourceLoadingTaskImpl::OnCompleted(::Engine::AsyncOperation& operation)
{
    // A completion of any request but the current one is ignored, so it cannot overwrite the
    // result of a later load.
    if (&operation != m_BundleCreateRequest.get())
    {
        return;
    }
    m_ResourceObject = AssetObjectHandle::Wrap(m_BundleCreateRequest->assetBundle());
    if (!m_ResourceObject.has_value())
    {
        m_ErrorMessage =
            Core::Utility::Text::Format("Failed to create asset bundle from path '{0}'.", JoinedPath());
    }
}

void ResourceLoadingTaskImpl::OnReset()
{
    m_ResourceObject.reset();
    m_ErrorMessage.clear();
    // Runs before DropRequest and before the path is cleared, since the warning needs both.
    if (m_BundleCreateRequest && !m_BundleCreateRequest->isDone())
    {
        ::Engine::Debug::LogWarning(Core::Utility::Text::Format(
            "Asset bundle create request not done for path '{0}'.", m_ResourcePath));
    }
    DropRequest();
    m_ResourcePath.clear();
    m_ResourceParentDir.clear();
}

void ResourceLoadingTaskImpl::DropRequest()
{
    if (m_BundleCreateRequest)
    {
        // Detached before the reset: the request is shared, so it may outlive this pointer and
        // call into a destroyed task.
        m_BundleCreateRequest->RemoveCompleted(m_HandlerId);
        m_BundleCreateRequest.reset();
    }
}

}  // namespace VEX::Kestrel::Engine::Asset
