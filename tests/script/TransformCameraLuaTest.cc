// Transforms and cameras in Lua, bound through their declarations: poses read and set as math
// values, turning and moving in own or world axes, re-parenting both ways, a UI object's
// RectTransform as a transform, and the main camera's conversions.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineTypes.h"
#include "engine/device/Screen.h"
#include "engine/object/GameObject.h"
#include "engine/rendering/Camera.h"
#include "engine/ui/RectTransform.h"
#include "script/LuaEnv.h"
#include "script/LuaTypeRegistrar.h"
#include "support/EngineTest.h"
#include "support/FloatBits.h"

namespace
{

using namespace KestrelTest;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

class TransformCameraLuaTest : public EngineTesting::EngineTest
{
protected:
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
    Engine::Transform* parent = nullptr;
    Engine::Transform* child = nullptr;
};

TEST_F(TransformCameraLuaTest, PosesAreMathValues)
{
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
    EXPECT_EQ(
        Eval("local f = parent.forward return string.format('%.3f %.3f %.3f', f.x, f.y, f.z) .. ' ' ..\n"
             "    string.format('%.3f', child:InverseTransformPoint(child:TransformPoint(V3(1, 2, 3))).y) .. "
             "' ' ..\n"
             "    string.format('%.1f', child.lossyScale.x) .. ' ' .. tostring(child.parent == parent) .. ' "
             "' ..\n"
             "    parent.childCount .. ' ' .. child.root.name"),
        "1.000 0.000 0.000 2.000 2.0 true 1 Parent");
    env.DoString("child.localRotation = Q.Euler(10, 20, 30)");
    EXPECT_TRUE(Within(child->localRotation(), Quaternion::Euler(10, 20, 30), 0));
    EXPECT_EQ(Eval("local m = child.localToWorldMatrix * CS.Engine.Vector4(0, 0, 0, 1) return "
                   "string.format('%.3f', m.x)"),
              "3.000");
}

TEST_F(TransformCameraLuaTest, TurningMovingAndReparenting)
{
    env.DoString(
        "parent:Rotate(V3(0, 90, 0))\n"
        "child:Rotate(V3(90, 0, 0), Space.World)\n"
        "parent:Translate(V3(0, 0, 2))\n"
        "parent:Translate(V3(0, 1, 0), Space.World)");
    EXPECT_TRUE(Near(parent->forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(parent->position(), {2, 1, 0}, 1e-6f));
    EXPECT_TRUE(Near(child->forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(child->up(), Vector3::forward(), 1e-6f));
    env.DoString("child:Rotate(V3.up, -90, Space.World) child:LookAt(V3(0, 1, 10))");
    EXPECT_TRUE(Near(child->forward(), (Vector3{0, 1, 10} - child->position()).normalized(), 1e-5f));

    // Keeping the world pose, then keeping the local one.
    const Vector3 world = child->position();
    env.DoString("child:SetParent(nil)");
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(Near(child->position(), world, 1e-5f));
    env.DoString("child:SetParent(parent, false)");
    EXPECT_TRUE(Near(child->localPosition(), world, 1e-5f));
    env.DoString("child.parent = nil");
    EXPECT_TRUE(Near(child->position(), parent->TransformPoint(world), 1e-4f));
}

TEST_F(TransformCameraLuaTest, AUiObjectsRectTransformIsItsTransform)
{
    auto* rect = child->gameObject()->AddComponent<Engine::RectTransform>();
    rect->SetSizeDelta({30, 40});
    env.SetGlobal("rect", rect);
    EXPECT_EQ(Eval("rect.localPosition = V3(5, 0, 0)\n"
                   "return tostring(rawequal(rect.gameObject.transform, rect)) .. ' ' .. "
                   "tostring(rect.parent == parent)"),
              "true true");
    EXPECT_EQ(rect->localPosition(), (Vector3{5, 0, 0}));
    EXPECT_EQ(rect->GetSiblingIndex(), 0);
}

TEST_F(TransformCameraLuaTest, TheMainCameraConvertsScreenPoints)
{
    Engine::Screen::SetSize(1000, 500);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->AddComponent<Engine::Camera>();
    env.SetGlobal("eye", eye);
    EXPECT_EQ(Eval("return tostring(CS.Engine.Camera.main)"), "nil");
    env.DoString(
        "eye.tag = 'MainCamera'\n"
        "cam = CS.Engine.Camera.main\n"
        "cam.fieldOfView = 90\n"
        "cam.transform.position = V3(0, 0, -10)");
    ASSERT_EQ(Engine::Camera::main(), eye->GetComponent<Engine::Camera>());
    EXPECT_EQ(Engine::Camera::main()->fieldOfView(), 90.0f);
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

}  // namespace
