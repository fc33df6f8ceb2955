// EngineObjectExtention: whether an engine object reference is null or its object destroyed.
#pragma once

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

class EngineObjectExtention
{
public:
    EngineObjectExtention() = delete;

    template <class D>
    static void Describe(D& d)
    {
        d.Static(
            "IsNull", +[](Engine::Object* obj) { return obj == nullptr; });
    }

    // True for a null reference and for one whose object the engine has destroyed.
    template <class T>
    static bool IsNull(const Engine::Ref<T>& obj)
    {
        return !obj;
    }
};
