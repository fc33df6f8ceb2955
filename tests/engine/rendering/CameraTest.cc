// Camera: projections that round-trip through the screen's corners in perspective and
// orthographic views, rays through screen points, and which camera is the main one.
#include "kestrel/engine/rendering/Camera.h"

#include <gtest/gtest.h>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "support/EngineTest.h"
#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Camera;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Screen;
using Engine::Vector3;

// Fixes the screen at 1000 by 500 pixels before each test, so the aspect starts at 2 and the pixel
// numbers below can be worked out by hand.
class CameraTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Screen::SetSize(1000, 500);
    }
    void TearDown() override
    {
        // The size is held by Screen, not by the test, so it is put back here; the 500 by 1000 set
        // in the first test could otherwise carry over into other fixtures.
        Screen::Reset();
        EngineTest::TearDown();
    }

    // With position and rotation left out, the camera sits at the origin looking along +z. It gets
    // no MainCamera tag, so Camera::main() stays null until a test sets one.
    static Camera* MakeCamera(const char* name, Vector3 position = {}, Quaternion rotation = {})
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, KnownPointsOfAnUnturnedView)
{
    Camera* camera = MakeCamera("cam");
    camera->SetFieldOfView(90);  // tan 45 = 1: the view is 2 high and 4 wide at distance 1
    EXPECT_EQ(camera->aspect(), 2.0f);
    // At depth 10 the half width is 2 * 10 = 20 and the half height 10. Viewport x = 1 is the
    // right edge and y = 0.5 the middle, hence (20, 0, 10); (0, 0) is the lower left corner.
    EXPECT_TRUE(Near(camera->ViewportToWorldPoint({1, 0.5f, 10}), {20, 0, 10}, 2e-5f));
    EXPECT_TRUE(Near(camera->ViewportToWorldPoint({0, 0, 10}), {-20, -10, 10}, 2e-5f));
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({0, 0, 7}), {500, 250, 7}, 1e-4f));
    // Two units away the view reaches 4 to the left and 2 up, so this point is the top left
    // corner: pixel x 0 and y 500, as screen y grows upwards. The third number is a depth in world
    // units, not a pixel.
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({-4, 2, 2}), {0, 500, 2}, 1e-3f));
    // Behind the camera the depth is negative.
    EXPECT_LT(camera->WorldToViewportPoint({0, 0, -3}).z, 0.0f);

    camera->SetOrthographic(true);
    // The size is half the height: 5 up and, at aspect 2, 10 across. Distance no longer widens the
    // view, so depths 3 and 50 share the same edges.
    camera->SetOrthographicSize(5);
    EXPECT_TRUE(Near(camera->ViewportToWorldPoint({0, 0, 3}), {-10, -5, 3}, 1e-6f));
    EXPECT_TRUE(Near(camera->WorldToViewportPoint({10, 5, 50}), {1, 1, 50}, 1e-6f));
    // Neither clip plane is set in this test, so the comparison also pins their defaults, 0.3 and
    // 1000.
    EXPECT_EQ(camera->projectionMatrix(), Engine::Matrix4x4::Ortho(-10, 10, -5, 5, 0.3f, 1000));

    // The aspect follows the screen.
    Screen::SetSize(500, 1000);
    // 500 / 1000 = 0.5 while the half height stays 5, so the right edge moves in to 2.5.
    EXPECT_EQ(camera->aspect(), 0.5f);
    EXPECT_TRUE(Near(camera->ViewportToWorldPoint({1, 1, 3}), {2.5f, 5, 3}, 1e-6f));
}

TEST_F(CameraTest, ScreenCornersRoundTripInBothProjections)
{
    // A turned, moved camera on a scaled object: the scale does not change the view.
    Camera* camera = MakeCamera("cam", {1, 2, -10}, Quaternion::Euler(10, 30, 5));
    camera->transform()->SetLocalScale({3, 0.5f, 2});
    camera->SetFieldOfView(70);
    // Puts the near plane at the smallest depth tried below, so the round trip is checked right on
    // it.
    camera->SetNearClipPlane(0.01f);
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(4);
        for (float x : {0.0f, 1000.0f, 500.0f})
        {
            for (float y : {0.0f, 500.0f, 250.0f})
            {
                for (float depth : {0.01f, 4.5f, 1000.0f})
                {
                    const Vector3 screen{x, y, depth};
                    const Vector3 world = camera->ScreenToWorldPoint(screen);
                    // depth is along the camera's forward
                    EXPECT_NEAR(
                        Vector3::Dot(world - camera->transform()->position(), camera->transform()->forward()),
                        depth, 1e-5f * (1 + depth));
                    // A float step of a world coordinate near 10 (1e-6) spans about 4e-4 / depth
                    // pixels in this perspective view: near the camera that is most of the error.
                    EXPECT_TRUE(Near(camera->WorldToScreenPoint(world), screen, 2e-3f + 4e-3f / depth))
                        << (orthographic ? "orthographic " : "perspective ") << x << " " << y << " " << depth;
                    const Vector3 viewport = camera->ScreenToViewportPoint(screen);
                    // No tolerance is needed: the chosen pixels divide to 0, 0.5 or 1, which
                    // floats hold exactly. Other screen points could fail here through rounding
                    // alone.
                    EXPECT_TRUE(Near(camera->ViewportToScreenPoint(viewport), screen, 0));
                    EXPECT_TRUE(Near(camera->ViewportToWorldPoint(viewport), world, 0));
                }
            }
        }
    }
    // The two matrices must undo each other. Each was rounded on its own, so the elements are
    // compared with a small allowance instead of for equality.
    const Engine::Matrix4x4 both = camera->worldToCameraMatrix() * camera->cameraToWorldMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(both[i], Engine::Matrix4x4::identity()[i], 2e-6f);
    }
    // Camera space looks down -z.
    EXPECT_LT(
        camera->worldToCameraMatrix().MultiplyPoint3x4(camera->transform()->TransformPoint({0, 0, 5})).z, 0);
}

TEST_F(CameraTest, ScreenPointRaysStartOnTheNearPlane)
{
    // Turned 90 degrees about y, the camera looks along world +x, and its own right side points to
    // world -z.
    Camera* camera = MakeCamera("cam", {0, 1, 0}, Quaternion::Euler(0, 90, 0));
    const Vector3 corner{1000, 500, 0};
    const Engine::Ray ray = camera->ScreenPointToRay(corner);
    // The corner was given with z = 0, yet the ray starts at depth 0.3, the default near plane:
    // the z of the screen point plays no part.
    EXPECT_TRUE(Near(ray.origin(), camera->ScreenToWorldPoint({1000, 500, 0.3f}), 1e-6f));
    // Points under one pixel lie on one line through the camera in perspective, so a point at any
    // depth, here 50, gives the direction to expect.
    const Vector3 through = camera->ScreenToWorldPoint({1000, 500, 50});
    EXPECT_TRUE(Near(ray.direction(), (through - camera->transform()->position()).normalized(), 1e-6f));
    EXPECT_TRUE(Near(camera->ViewportPointToRay({0.5f, 0.5f, 99}).direction(), Vector3::right(), 1e-6f));

    camera->SetOrthographic(true);
    const Engine::Ray parallel = camera->ScreenPointToRay({0, 0, 0});
    EXPECT_TRUE(Near(parallel.direction(), Vector3::right(), 1e-6f));
    // Pixel (0, 0) is the lower left corner. With the default size of 5 it lies 5 below the
    // camera's y of 1 and 10 to its left, which is world +z here; x is the near plane's 0.3.
    EXPECT_TRUE(Near(parallel.origin(), {0.3f, 1 - 5, 10}, 1e-5f));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera("untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    first->gameObject()->SetTag("MainCamera");
    second->gameObject()->SetTag("MainCamera");
    // Both carry the tag, and the camera made earlier wins. Disabling the component or
    // deactivating its object takes a camera out of the choice, as the next steps show.
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled again so that only its destruction can rule it out; the second camera is still
    // inactive, which leaves none.
    first->SetEnabled(true);
    GameObject::DestroyImmediate(first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    untagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(CameraTest, ScenesPlaceCamerasWithTheirSettingsAndTags)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Transform", "fields": {"m_LocalPosition": [-0.769, 4.698, 6.534],
                                             "m_LocalEulerAngles": [22, 170, 0]}},
            {"type": "Camera", "fields": {"m_FieldOfView": 70, "m_NearClipPlane": 0.01, "m_FarClipPlane": 500,
                                          "m_Depth": -1, "m_CullingMask": 5}}]}]})",
                                            "camera.json");
    // Finding the camera this way also proves that the scene's tag was applied to the object.
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->name(), "Main Camera");
    EXPECT_EQ(camera->fieldOfView(), 70.0f);
    EXPECT_EQ(camera->nearClipPlane(), 0.01f);
    EXPECT_EQ(camera->farClipPlane(), 500.0f);
    EXPECT_EQ(camera->depth(), -1.0f);
    EXPECT_EQ(camera->cullingMask(), 5);
    EXPECT_FALSE(camera->orthographic());
    // The object has no parent, so the local angles in the scene are also the world angles read
    // here.
    EXPECT_TRUE(Near(camera->transform()->eulerAngles(), {22, 170, 0}, 1e-3f));
    // A tag has to be a string; a number makes the load throw.
    EXPECT_THROW(
        Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": "A", "tag": 3}]})", "bad.json"),
        Engine::EngineException);
}

}  // namespace
}  // namespace EngineTesting
