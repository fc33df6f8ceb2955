// MergeMesh, MeshSave: editor tools kept as empty components so scenes that carry them load.
#pragma once

#include <string>

#include "kestrel/engine/object/ScriptBehaviour.h"

class MergeMesh : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("meshPath", &MergeMesh::meshPath);
    }

    std::string meshPath = "Assets/AssetsPackage/Car/CommonTools/Mesh/";

    // Does nothing in the running game.
    void MergeMeshSave() {}
};

class MeshSave : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
    }
};
