// AsyncOperation: the completion handler list and the finish step.
#include "engine/assets/AsyncOperation.h"

#include <exception>

#include "engine/object/Debug.h"

namespace Engine
{

int AsyncOperation::AddCompleted(Completed handler)
{
    const int id = m_NextHandlerId++;
    if (!handler)
    {
        return id;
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
        return id;
    }
    m_Handlers.emplace_back(id, std::move(handler));
    return id;
}

void AsyncOperation::RemoveCompleted(int id)
{
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
    {
        if (it->first == id)
        {
            m_Handlers.erase(it);
            return;
        }
    }
}

void AsyncOperation::Finish()
{
    m_Done = true;
    // A handler may remove later handlers (a task resetting itself) or add new ones.
    while (!m_Handlers.empty())
    {
        Completed handler = std::move(m_Handlers.front().second);
        m_Handlers.erase(m_Handlers.begin());
        try
        {
            handler(*this);
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e);
        }
    }
}

}  // namespace Engine
