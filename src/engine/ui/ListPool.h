// ListPool: lists lent for the length of one operation and handed back, storage kept.
#pragma once

#include <memory>
#include <vector>

namespace Engine
{

// Stands for the engine UI's list pool. Get lends an empty list (one handed back before, its
// capacity kept, else a new one); Release empties it and keeps it for the next Get. A list is
// handed back once. Main thread only.
template <class T>
class ListPool
{
public:
    ListPool() = delete;

    static std::unique_ptr<std::vector<T>> Get()
    {
        auto& idle = Idle();
        if (idle.empty())
        {
            return std::make_unique<std::vector<T>>();
        }
        std::unique_ptr<std::vector<T>> list = std::move(idle.back());
        idle.pop_back();
        return list;
    }

    static void Release(std::unique_ptr<std::vector<T>> list)
    {
        if (list)
        {
            list->clear();
            Idle().push_back(std::move(list));
        }
    }

private:
    static std::vector<std::unique_ptr<std::vector<T>>>& Idle()
    {
        static std::vector<std::unique_ptr<std::vector<T>>> s_Idle;
        return s_Idle;
    }
};

}  // namespace Engine
