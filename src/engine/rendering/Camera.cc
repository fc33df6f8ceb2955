// Camera: the projection runs forward through the matrices; going back, x and y are undone from
// the matrix entries at the wanted depth (no general inverse, whose float depth is poor).
#include "kestrel/engine/rendering/Camera.h"

#include <algorithm>
#include <vector>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/RenderTexture.h"

namespace Engine
{

namespace
{

// Every live camera in creation order, for main(). Never destroyed: cameras the engine still
// holds at exit are destroyed after function statics made later than the engine's own.
std::vector<Camera*>& Cameras()
{
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

}  // namespace

Camera::Camera()
{
    // Appending keeps creation order, which decides between several tagged cameras in main().
    Cameras().push_back(this);
}

Camera::~Camera()
{
    // main() dereferences each entry, so a destroyed camera must not stay in the list.
    std::erase(Cameras(), this);
}

Camera* Camera::main()
{
    for (Camera* camera : Cameras())
    {
        if (camera->isActiveAndEnabled() && camera->gameObject()->CompareTag("MainCamera"))
        {
            return camera;
        }
    }
    return nullptr;
}

void Camera::Render()
{
    RenderTexture* target = m_TargetTexture.Get();
    if (target == nullptr)
    {
        return;
    }
    for (int y = 0; y < target->height(); ++y)
    {
        for (int x = 0; x < target->width(); ++x)
        {
            target->SetPixel(x, y, TestCardPixel(x, y));
        }
    }
}

Color32 Camera::TestCardPixel(int x, int y)
{
    // The masks wrap every 256 pixels: (300, 5) gives red 44, green 5 and blue 41.
    return Color32{static_cast<uint8_t>(x & 0xff), static_cast<uint8_t>(y & 0xff),
                   static_cast<uint8_t>((x ^ y) & 0xff), 255};
}

int Camera::pixelWidth() const
{
    // At least 1, as aspect() and ScreenToViewportPoint divide by these sizes.
    return std::max(1, Screen::width());
}

int Camera::pixelHeight() const
{
    return std::max(1, Screen::height());
}

float Camera::aspect() const
{
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::projectionMatrix() const
{
    if (m_Orthographic)
    {
        // The size is half the height, so the width follows the aspect: size 5 on a 1600 by 900
        // screen gives about 8.89.
        const float halfWidth = m_OrthographicSize * aspect();
        return Matrix4x4::Ortho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize,
                                m_NearClipPlane, m_FarClipPlane);
    }
    return Matrix4x4::Perspective(m_FieldOfView, aspect(), m_NearClipPlane, m_FarClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const
{
    const Transform* t = transform();
    // Applied right to left: move the camera to the origin, undo its rotation, then flip z so that
    // points in front get a negative z.
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) *
           Matrix4x4::Translate(-t->position());
}

Matrix4x4 Camera::cameraToWorldMatrix() const
{
    const Transform* t = transform();
    // The inverse of worldToCameraMatrix, with the steps reversed; the z flip undoes itself. Unit
    // scale keeps the object's own scale out, and both matrices must change together.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()) * Matrix4x4::Scale({1, 1, -1});
}

Vector3 Camera::WorldToViewportPoint(Vector3 position) const
{
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    // Dividing by w gives -1..1, which maps to 0..1, so the centre lands on 0.5. The returned z is
    // the distance along the camera's forward, not clip depth, which is what ViewportToWorldPoint
    // expects back. It is negative behind the camera.
    return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position) const
{
    const Matrix4x4 p = projectionMatrix();
    const float ndcX = position.x * 2.0f - 1.0f;
    const float ndcY = position.y * 2.0f - 1.0f;
    const float distance = position.z;
    // Perspective: ndc = m00 x / distance (w is -z = distance); orthographic: ndc = m00 x + m03.
    const Vector3 view = m_Orthographic
                             ? Vector3{(ndcX - p.m03) / p.m00, (ndcY - p.m13) / p.m11, -distance}
                             : Vector3{ndcX * distance / p.m00, ndcY * distance / p.m11, -distance};
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const
{
    // No clamping: points off the screen give values outside 0..1, and z passes through unchanged.
    return {position.x / static_cast<float>(pixelWidth()), position.y / static_cast<float>(pixelHeight()),
            position.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const
{
    return {position.x * static_cast<float>(pixelWidth()), position.y * static_cast<float>(pixelHeight()),
            position.z};
}

Ray Camera::ViewportPointToRay(Vector3 position) const
{
    // Unprojecting at both planes serves both projections: perspective rays spread out from the
    // camera, orthographic ones run parallel. The near and far distances must differ, or the
    // direction has no length.
    const Vector3 nearPoint = ViewportToWorldPoint({position.x, position.y, m_NearClipPlane});
    const Vector3 farPoint = ViewportToWorldPoint({position.x, position.y, m_FarClipPlane});
    return Ray(nearPoint, farPoint - nearPoint);
}

}  // namespace Engine
