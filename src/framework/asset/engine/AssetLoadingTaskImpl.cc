// AssetLoadingTaskImpl: one engine request at a time; the completion handler decides between
// done, another attempt and the final error.
#include "kestrel/framework/asset/engine/AssetLoadingTaskImpl.h"

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine::Asset
{

// Loads one asset from a bundle and asks again when the engine returns nothing. The owner sets the
// bundle and path, then calls OnStart; from there each completion stores the object, makes another
// request or sets the error text. OnReset clears the task for its next use. The handler captures
// this object, so a request is detached from it before being let go, here as well as in OnReset.
AssetLoadingTaskImpl::~AssetLoadingTaskImpl()
{
    DropRequest();
}

void AssetLoadingTaskImpl::OnStart()
{
    if (m_AssetPath.empty())
    {
        throw Core::InvalidOperationException("Asset path is invalid.");
    }
    // A finished request is still held, so a completed task also refuses a second start until
    // OnReset drops it.
    if (m_AssetRequest)
    {
        throw Core::InvalidOperationException("Already started");
    }
    Request();
}

void AssetLoadingTaskImpl::Request()
{
    auto* bundle = AssetObjectHandle::Get<::Engine::AssetBundle>(m_ResourceObject);
    if (!bundle)
    {
        // No live bundle to ask (the loader never starts one so): end with the error at once.
        m_ErrorMessage = Core::Utility::Text::Format("Failed to load asset '{0}' from asset bundle '{1}'.",
                                                     m_AssetPath, BundleText());
        return;
    }
    // Stored before the handler is added, because OnCompleted compares the finished operation with
    // this member.
    m_AssetRequest = bundle->LoadAssetAsync(m_AssetPath);
    m_HandlerId =
        m_AssetRequest->AddCompleted([this](::Engine::AsyncOperation& operation) { OnCompleted(operation); });
}

void AssetLoadingTaskImpl::OnCompleted(::Engine::AsyncOperation& operation)
{
    // Ignores a completion that does not come from the current request, so it cannot count as an
    // attempt or replace the result.
    if (&operation != m_AssetRequest.get())
    {
        return;
    }
    // An empty value means the request ended without an object, which counts as a failed attempt.
    m_AssetObject = AssetObjectHandle::Wrap(m_AssetRequest->asset());
    if (m_AssetObject.has_value())
    {
        return;
    }
    ++m_RetryCount;
    // With MaxRetries at 5, failures one to four each start a new request and the fifth sets the
    // error: five requests in all, not one plus five.
    if (m_RetryCount < MaxRetries)
    {
        // The replaced request is done and keeps no handler of ours.
        m_AssetRequest.reset();
        Request();
        return;
    }
    m_ErrorMessage = Core::Utility::Text::Format("Failed to load asset '{0}' from asset bundle '{1}'.",
                                                 m_AssetPath, BundleText());
}

void AssetLoadingTaskImpl::OnReset()
{
    m_ResourceObject.reset();
    m_AssetObject.reset();
    m_ErrorMessage.clear();
    // Tested before the request is dropped, and the path is cleared only afterwards, since the
    // warning quotes it.
    if (m_AssetRequest && !m_AssetRequest->isDone())
    {
        ::Engine::Debug::LogWarning(
            Core::Utility::Text::Format("Asset bundle request not done for asset '{0}'.", m_AssetPath));
    }
    DropRequest();
    m_AssetPath.clear();
    m_RetryCount = 0;
}

// Removes the handler first: the request is shared and may outlive this task, and a late
// completion would then call into a destroyed or reused object. Does nothing without a request.
void AssetLoadingTaskImpl::DropRequest()
{
    if (m_AssetRequest)
    {
        m_AssetRequest->RemoveCompleted(m_HandlerId);
        m_AssetRequest.reset();
    }
}

// Gives the error text a bundle name even when no live bundle is left, as "null".
std::string AssetLoadingTaskImpl::BundleText() const
{
    auto* bundle = AssetObjectHandle::Get<::Engine::AssetBundle>(m_ResourceObject);
    return bundle ? bundle->ToString() : "null";
}

}  // namespace VEX::Kestrel::Engine::Asset
