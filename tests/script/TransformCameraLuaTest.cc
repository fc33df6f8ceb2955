// Transforms, cameras and physics queries in Lua, bound through their declarations: poses read
// and set as math values, turning and moving in own or world axes, re-parenting both ways, a UI
// object's RectTransform as a transform, the main camera's conversions, and ray casts from a
// screen point.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/MeshCollider.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/EngineTest.h"
#include "support/FloatBits.h"

namespace
{

using namespace KestrelTest;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

// Drives engine objects from Lua and checks the same objects from C++, and the other way round.
// SetUp registers the engine types, then shares a parent and its child as Lua globals, so both
// languages act on one pair of transforms. Tests change poses in a chunk and read them back
// through the C++ pointers, or format Lua's view into a string. Results of rotation maths are
// compared within a tolerance, while values stored and read back unchanged are compared exactly.
// Tests that set the screen size reset it at the end, because that size is shared static state.
class TransformCameraLuaTest : public EngineTesting::EngineTest
{
protected:
    // The types must be registered before the last chunk runs, since it looks up CS.Engine names.
    // The registrar is local: what it registered stays in env after it is gone.
    void SetUp() override
    {
        EngineTest::SetUp();
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        parent = GameObject::Create("Parent")->transform();
        child = GameObject::Create("Child")->transform();
        child->SetParent(parent);
        env.SetGlobal("parent", parent);
        env.SetGlobal("child", child);
        env.DoString("V3 = CS.Engine.Vector3 Q = CS.Engine.Quaternion Space = CS.Engine.Space");
    }

    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    Script::LuaEnv env;
    // Plain pointers to engine objects, which the fixture does not delete. They are made anew for
    // each test.
    Engine::Transform* parent = nullptr;
    Engine::Transform* child = nullptr;
};

TEST_F(TransformCameraLuaTest, PosesAreMathValues)
{
    // The child's local (0, 0, 1) is doubled by the parent's scale to (0, 0, 2), turned 90 degrees
    // about y to (2, 0, 0), then moved by (1, 2, 3) to reach (3, 2, 3).
    env.DoString(
        "parent.position = V3(1, 2, 3)\n"
        "parent.localScale = V3(2, 2, 2)\n"
        "parent.eulerAngles = V3(0, 90, 0)\n"
        "child.localPosition = V3(0, 0, 1)");
    EXPECT_EQ(parent->position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(Near(child->position(), {3, 2, 3}, 1e-6f));
    EXPECT_EQ(Eval("local p = child.position return string.format('%.3f %.3f %.3f', p.x, p.y, p.z)"),
              "3.000 2.000 3.000");
    // A pose read is a copy: changing it changes nothing until it is set.
    env.DoString("local p = child.localPosition p.x = 50");
    EXPECT_EQ(child->localPosition(), (Vector3{0, 0, 1}));
    // Going to world space and back must return the y of 2 that went in. The child's own scale is
    // 1, so its lossy scale is the parent's 2.
    EXPECT_EQ(
        Eval("local f = parent.forward return string.format('%.3f %.3f %.3f', f.x, f.y, f.z) .. ' ' ..\n"
             "    string.format('%.3f', child:InverseTransformPoint(child:TransformPoint(V3(1, 2, 3))).y) .. "
             "' ' ..\n"
             "    string.format('%.1f', child.lossyScale.x) .. ' ' .. tostring(child.parent == parent) .. ' "
             "' ..\n"
             "    parent.childCount .. ' ' .. child.root.name"),
        "1.000 0.000 0.000 2.000 2.0 true 1 Parent");
    env.DoString("child.localRotation = Q.Euler(10, 20, 30)");
    // A tolerance of 0 is possible because Lua calls the same Euler conversion and the local
    // rotation is stored without further maths.
    EXPECT_TRUE(Within(child->localRotation(), Quaternion::Euler(10, 20, 30), 0));
    // A w of 1 makes the vector a point, so the matrix's translation applies and the origin lands
    // on the child's world position, x = 3. The rotation just set does not move the origin.
    EXPECT_EQ(Eval("local m = child.localToWorldMatrix * CS.Engine.Vector4(0, 0, 0, 1) return "
                   "string.format('%.3f', m.x)"),
              "3.000");
}

TEST_F(TransformCameraLuaTest, TurningMovingAndReparenting)
{
    // Without a space argument the axes are the object's own. After the first turn the parent
    // faces +x, so moving it 2 along its own z leads to (2, 0, 0), and the world step then adds 1
    // in y. The child turns along with its parent to face +x, so the world turn about x leaves its
    // forward alone and tips its up from +y to +z.
    env.DoString(
        "parent:Rotate(V3(0, 90, 0))\n"
        "child:Rotate(V3(90, 0, 0), Space.World)\n"
        "parent:Translate(V3(0, 0, 2))\n"
        "parent:Translate(V3(0, 1, 0), Space.World)");
    EXPECT_TRUE(Near(parent->forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(parent->position(), {2, 1, 0}, 1e-6f));
    EXPECT_TRUE(Near(child->forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(child->up(), Vector3::forward(), 1e-6f));
    // The child sits at its parent's position, (2, 1, 0), so looking at (0, 1, 10) means facing
    // along (-2, 0, 10).
    env.DoString("child:Rotate(V3.up, -90, Space.World) child:LookAt(V3(0, 1, 10))");
    EXPECT_TRUE(Near(child->forward(), (Vector3{0, 1, 10} - child->position()).normalized(), 1e-5f));

    // Keeping the world pose, then keeping the local one.
    const Vector3 world = child->position();
    env.DoString("child:SetParent(nil)");
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(Near(child->position(), world, 1e-5f));
    // As a root, the child's local position equalled its world position, (2, 1, 0). Passing false
    // keeps those local numbers, so the child moves in the world.
    env.DoString("child:SetParent(parent, false)");
    EXPECT_TRUE(Near(child->localPosition(), world, 1e-5f));
    // Assigning nil keeps the world pose, like SetParent with one argument. The expected place is
    // (2, 1, 0) taken through the parent: turned to (0, 1, -2), then moved to (2, 2, -2).
    env.DoString("child.parent = nil");
    EXPECT_TRUE(Near(child->position(), parent->TransformPoint(world), 1e-4f));
}

TEST_F(TransformCameraLuaTest, AUiObjectsRectTransformIsItsTransform)
{
    // From here on the object's transform is the new RectTransform, so the test goes on with rect
    // and no longer uses child.
    auto* rect = child->gameObject()->AddComponent<Engine::RectTransform>();
    rect->SetSizeDelta({30, 40});
    env.SetGlobal("rect", rect);
    // rawequal ignores any __eq metamethod, so both reads must give the very same Lua value, not
    // two wrappers that compare equal.
    EXPECT_EQ(Eval("rect.localPosition = V3(5, 0, 0)\n"
                   "return tostring(rawequal(rect.gameObject.transform, rect)) .. ' ' .. "
                   "tostring(rect.parent == parent)"),
              "true true");
    EXPECT_EQ(rect->localPosition(), (Vector3{5, 0, 0}));
    // The new transform keeps the place under the parent, where it is the only child.
    EXPECT_EQ(rect->GetSiblingIndex(), 0);
}

TEST_F(TransformCameraLuaTest, TheMainCameraConvertsScreenPoints)
{
    // Twice as wide as high, which gives the camera the aspect of 2.0 checked below.
    Engine::Screen::SetSize(1000, 500);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->AddComponent<Engine::Camera>();
    env.SetGlobal("eye", eye);
    // The main camera is found by its tag: the object's name alone does not make it one.
    EXPECT_EQ(Eval("return tostring(CS.Engine.Camera.main)"), "nil");
    env.DoString(
        "eye.tag = 'MainCamera'\n"
        "cam = CS.Engine.Camera.main\n"
        "cam.fieldOfView = 90\n"
        "cam.transform.position = V3(0, 0, -10)");
    ASSERT_EQ(Engine::Camera::main(), eye->GetComponent<Engine::Camera>());
    EXPECT_EQ(Engine::Camera::main()->fieldOfView(), 90.0f);
    // With a 90 degree field of view the half height at depth 10 is 10 * tan 45 = 10, and the half
    // width is twice that, 20. Pixel x = 1000 is the right edge, so the point is (20, 0, 0). The
    // screen z of 10 is the distance from the camera, while the ray starts on the near plane, 0.3
    // in front of it, at z = -9.7.
    EXPECT_EQ(
        Eval("local s = cam:WorldToScreenPoint(V3(0, 0, 0))\n"
             "local w = cam:ScreenToWorldPoint(V3(1000, 250, 10))\n"
             "local r = cam:ScreenPointToRay(V3(500, 250, 0))\n"
             "return string.format('%.1f %.1f %.1f | %.2f %.2f %.2f | %.2f %.2f | %.1f', s.x, s.y, s.z, w.x, "
             "w.y, w.z,\n"
             "    r.direction.z, r.origin.z, cam.aspect) .. ' ' .. tostring(eye:CompareTag('MainCamera'))"),
        "500.0 250.0 10.0 | 20.00 0.00 0.00 | 1.00 -9.70 | 2.0 true");
    Engine::Screen::Reset();
}

TEST_F(TransformCameraLuaTest, AScriptMovesTheCameraAndCastsARayFromAScreenPointAtAMesh)
{
    Engine::Screen::SetSize(800, 600);
    // A 4 x 4 square at z = 5 facing the camera (-z), made of two triangles, with uv over it; the
    // camera's centre ray meets it off the diagonal, in the first triangle, 9.7 from the near plane
    // where the ray starts.
    Engine::Mesh quad("Quad");
    // Seen from the camera, corners 0, 1, 2 run clockwise, which makes the front face -z, as the
    // expected normal 0,0,-1 confirms.
    quad.SetVertices({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}});
    quad.SetUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    quad.SetTriangles({0, 1, 2, 0, 2, 3});
    GameObject* wall = GameObject::Create("Wall");
    // Half a unit to the right of the ray at x = 10, so the hit is at local x = -0.5 and u is
    // (-0.5 + 2) / 4 = 0.375. In y the ray passes through the middle, so v is 0.5.
    wall->transform()->SetPosition({10.5f, 0, 5});
    // The collider is given the address of a local mesh, so quad has to stay alive for as long as
    // rays are cast.
    wall->AddComponent<Engine::MeshCollider>()->SetSharedMesh(&quad);
    // A box on the "Ignore Raycast" layer in front of it: skipped unless every layer is asked.
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({10, 0, 2});
    box->AddComponent<Engine::BoxCollider>();
    box->SetLayer(2);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->AddComponent<Engine::Camera>();
    eye->SetTag("MainCamera");

    // The first cast runs along x = 0 and misses, as the wall spans 8.5 to 12.5. Raycast returns a
    // flag and the hit as two results; the extra parentheses later keep only the flag. Adding 0 to
    // the normal's x and y turns -0 into 0, which would otherwise print as "-0". The wall is 9.7
    // away, so a limit of 9.5 finds nothing. Asking every layer returns both objects, the nearer
    // box first.
    const std::string found = Eval(
        "local Physics = CS.Engine.Physics\n"
        "local cam = CS.Engine.Camera.main\n"
        "local out = {}\n"
        "local ok, hit = Physics.Raycast(cam:ScreenPointToRay(V3(400, 300, 0)))\n"
        "out[#out + 1] = tostring(ok)\n"
        "cam.transform.position = V3(10, 0, -5)\n"
        "local ray = cam:ScreenPointToRay(V3(400, 300, 0))\n"
        "ok, hit = Physics.Raycast(ray, 100)\n"
        "out[#out + 1] = string.format('%s %s %.2f %d %.3f,%.3f %.0f,%.0f,%.0f', tostring(ok), "
        "hit.collider.gameObject.name, hit.distance, hit.triangleIndex, hit.textureCoord.x, "
        "hit.textureCoord.y, hit.normal.x + 0, hit.normal.y + 0, hit.normal.z)\n"
        "out[#out + 1] = tostring((Physics.Raycast(ray, 9.5)))\n"
        "local all = Physics.RaycastAll(ray, 100, Physics.AllLayers)\n"
        "out[#out + 1] = #all .. ' ' .. all[1].transform.name .. ' ' .. all[2].transform.name\n"
        "return table.concat(out, ' | ')");
    EXPECT_EQ(found, "false | true Wall 9.70 0 0.375,0.500 0,0,-1 | false | 2 Box Wall");
    Engine::Screen::Reset();
}

}  // namespace
