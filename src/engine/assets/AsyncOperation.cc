// AsyncOperation: the completion handler list and the finish step.
#include "kestrel/engine/assets/AsyncOperation.h"

#include <exception>

#include "kestrel/engine/object/Debug.h"

namespace Engine
{

int AsyncOperation::AddCompleted(Completed handler)
{
    if (!handler)
    {
        return 0;
    }
    if (m_Done)
    {
        try
        {
            handler(*this);
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e);
        }
        return 0;
    }
    return m_Handlers.Add(std::move(handler));
}

void AsyncOperation::RemoveCompleted(int id)
{
    m_Handlers.Remove(id);
}

void AsyncOperation::Finish()
{
    m_Done = true;
    // A handler may remove later handlers (a task resetting itself); one added meanwhile runs at
    // once, the operation being done.
    m_Handlers.ForEach(
        [this](const Completed& handler)
        {
            try
            {
                handler(*this);
            }
            catch (const std::exception& e)
            {
                Debug::LogException(e);
            }
        });
    m_Handlers.Clear();
}

}  // namespace Engine
