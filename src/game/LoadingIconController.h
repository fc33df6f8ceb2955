// LoadingIconController: the loading spinner: shown after a short delay, faded in, spun, faded out.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{
class GameObject;
class RectTransform;
class CanvasGroup;
}  // namespace Engine

// Show and Hide drive a small state machine; the canvas group's opacity is the fade, and the icon
// turns clockwise while it is not closed. Main thread only.
class LoadingIconController : public ::Engine::ScriptBehaviour
{
public:
    enum class Status
    {
        Closed = 0,
        WaitForOpening = 1,
        Opening = 2,
        Open = 3,
        Closing = 4,
    };

    // Scene settings, in declaration order.
    ::Engine::Ref<::Engine::RectTransform> m_TransformToRotate;
    ::Engine::Ref<::Engine::GameObject> m_ActiveGameObject;
    ::Engine::Ref<::Engine::CanvasGroup> m_CanvasGroup;
    float m_AngularSpeed = 180;          // degrees per second
    float m_WaitForOpeningDuration = 1;  // seconds from Show to the fade-in
    float m_OpeningDuration = 0.3f;
    float m_ClosingDuration = 0.3f;

    // From Closed: wait, then fade in. From Closing: fade in again from the current opacity.
    void Show();
    // From Open or Opening: fade out (from the current opacity); from WaitForOpening: closed at once.
    void Hide();

    Status status() const { return m_Status; }
    float timer() const { return m_Timer; }

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

protected:
    void Awake() override;
    void Update() override;

private:
    float Opacity() const;
    void SetOpacity(float alpha);
    void Turn(float deltaTime);
    void Close();

    Status m_Status = Status::Closed;
    float m_Timer = 0;
};
