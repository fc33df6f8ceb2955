// Camera: a view into the 3D world: its projection, and conversions between world, viewport
// and screen points.
#pragma once

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/RenderTexture.h"

namespace Engine
{

// Stands for the engine's camera. Headless nothing is drawn; the projection is exact. It
// covers the whole screen (Screen's size; a zero size counts as one pixel), so its aspect is
// the screen's width over its height. The view follows the object's world position and
// rotation (not its scale); camera space looks down -z, as the engine's. Screen points are
// pixels from the lower-left corner, viewport points 0..1 across the view; for both, z is the
// distance in front of the camera along its forward, in world units. A point in the camera's
// own plane (z 0) has no screen point in perspective (its coordinates come out infinite).
// Render paints a fixed test card into the target texture instead of the scene (see Render).
// Main thread only.
class Camera final : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_FieldOfView", &Camera::m_FieldOfView)
            .Field("m_NearClipPlane", &Camera::m_NearClipPlane)
            .Field("m_FarClipPlane", &Camera::m_FarClipPlane)
            .Field("m_Orthographic", &Camera::m_Orthographic)
            .Field("m_OrthographicSize", &Camera::m_OrthographicSize)
            .Field("m_Depth", &Camera::m_Depth)
            .Field("m_CullingMask", &Camera::m_CullingMask)
            .StaticProperty("main", &Camera::main)
            .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
            .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
            .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
            .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
            .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
            .Property("depth", &Camera::depth, &Camera::SetDepth)
            .Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask)
            .Property("pixelWidth", &Camera::pixelWidth)
            .Property("pixelHeight", &Camera::pixelHeight)
            .Property("aspect", &Camera::aspect)
            .Property("projectionMatrix", &Camera::projectionMatrix)
            .Property("worldToCameraMatrix", &Camera::worldToCameraMatrix)
            .Property("cameraToWorldMatrix", &Camera::cameraToWorldMatrix)
            .Property("targetTexture", &Camera::targetTexture, &Camera::SetTargetTexture)
            .Method("Render", &Camera::Render)
            .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
            .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
            .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
            .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
            .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
            .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
            .Method("ViewportPointToRay", &Camera::ViewportPointToRay)
            .Method("ScreenPointToRay", &Camera::ScreenPointToRay);
    }

    Camera();
    ~Camera() override;

    // The first enabled camera, in creation order, on an active object tagged "MainCamera";
    // null when there is none.
    static Camera* main();

    // Vertical, in degrees.
    float fieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float nearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float farClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    // Half the view's height in world units, when orthographic.
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    // Drawing order among cameras (lower first); kept, not used headless.
    float depth() const { return m_Depth; }
    void SetDepth(float value) { m_Depth = value; }
    // The layers the camera sees, one bit per layer; kept, not used headless.
    int cullingMask() const { return m_CullingMask; }
    void SetCullingMask(int value) { m_CullingMask = value; }

    // Where Render draws; null is the screen.
    RenderTexture* targetTexture() const { return m_TargetTexture.Get(); }
    void SetTargetTexture(RenderTexture* texture) { m_TargetTexture = texture; }
    // Draws one frame into the target texture, through its format's precision: the pixel at
    // (x, y) from the bottom left is red x mod 256, green y mod 256, blue (x xor y) mod 256, opaque.
    // Headless the screen shows nothing, so without a target nothing changes.
    void Render();
    // What Render paints at (x, y), before the target's precision.
    static Color32 TestCardPixel(int x, int y);

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    Vector3 WorldToScreenPoint(Vector3 position) const
    {
        return ViewportToScreenPoint(WorldToViewportPoint(position));
    }
    Vector3 ScreenToWorldPoint(Vector3 position) const
    {
        return ViewportToWorldPoint(ScreenToViewportPoint(position));
    }
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    Vector3 ViewportToScreenPoint(Vector3 position) const;
    // From the near plane through the point (its z is ignored), away from the camera.
    Ray ViewportPointToRay(Vector3 position) const;
    Ray ScreenPointToRay(Vector3 position) const
    {
        return ViewportPointToRay(ScreenToViewportPoint(position));
    }

private:
    float m_FieldOfView = 60;
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5;
    float m_Depth = 0;
    int m_CullingMask = -1;
    Ref<RenderTexture> m_TargetTexture;
};

}  // namespace Engine
