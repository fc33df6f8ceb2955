// LoadingIconController: the spinner's timed states, its fade and its turn.
#include "kestrel/game/LoadingIconController.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/script/LuaTypeRegistrar.h"

// Runs a loading spinner as a small state machine: Closed, WaitForOpening, Opening, Open, Closing.
// Show and Hide only change the state and set m_Timer; Update counts the timer down and does the
// fading, turning and switching of the object. The wait before opening means that a short load,
// hidden in time, never shows the spinner. m_Timer is shared by all timed states and holds the
// time left in the current one.
template <class D>
void LoadingIconController::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.Field("m_TransformToRotate", &LoadingIconController::m_TransformToRotate)
        .Field("m_ActiveGameObject", &LoadingIconController::m_ActiveGameObject)
        .Field("m_CanvasGroup", &LoadingIconController::m_CanvasGroup)
        .Field("m_AngularSpeed", &LoadingIconController::m_AngularSpeed)
        .Field("m_WaitForOpeningDuration", &LoadingIconController::m_WaitForOpeningDuration)
        .Field("m_OpeningDuration", &LoadingIconController::m_OpeningDuration)
        .Field("m_ClosingDuration", &LoadingIconController::m_ClosingDuration)
        .Method("Show", &LoadingIconController::Show)
        .Method("Hide", &LoadingIconController::Hide);
}

// The template's body is in this source file, so each describer type needs its own instantiation
// here or it will not link.
template void LoadingIconController::Describe(::Engine::ComponentTypeBuilder<LoadingIconController>&);
template void LoadingIconController::Describe(Script::LuaDescriber<LoadingIconController>&);

void LoadingIconController::Awake()
{
    // Needed as well as Close, which switches the object off but leaves the opacity alone.
    SetOpacity(0);
    Close();
}

// May be repeated: while waiting, opening or open it does nothing, so a second call does not
// restart the wait. Calls are not counted, and one Hide undoes several.
void LoadingIconController::Show()
{
    switch (m_Status)
    {
        case Status::Closed:
            m_Status = Status::WaitForOpening;
            m_Timer = m_WaitForOpeningDuration;
            break;
        case Status::Closing:
            // The fade-in resumes from where the fade-out got to.
            m_Status = Status::Opening;
            // With a duration of 0.5 and an opacity of 0.4 the timer becomes 0.3, and Update's 1 -
            // 0.3 / 0.5 gives 0.4 again, so there is no jump.
            m_Timer = (1 - Opacity()) * m_OpeningDuration;
            break;
        default:
            break;
    }
}

void LoadingIconController::Hide()
{
    switch (m_Status)
    {
        case Status::Open:
            m_Status = Status::Closing;
            m_Timer = m_ClosingDuration;
            break;
        case Status::Opening:
            m_Status = Status::Closing;
            // The mirror case: opacity 0.4 and a duration of 0.5 give 0.2 left, and 0.2 / 0.5 is
            // 0.4.
            m_Timer = Opacity() * m_ClosingDuration;
            break;
        case Status::WaitForOpening:
            // It never appeared.
            Close();
            break;
        default:
            break;
    }
}

// Makes at most one state change per frame; time left over when a timer runs out is not carried
// into the next state.
void LoadingIconController::Update()
{
    const float deltaTime = ::Engine::Time::deltaTime();
    switch (m_Status)
    {
        case Status::WaitForOpening:
            m_Timer -= deltaTime;
            if (m_Timer <= 0)
            {
                m_Status = Status::Opening;
                m_Timer = m_OpeningDuration;
                if (::Engine::GameObject* active = m_ActiveGameObject.Get())
                {
                    active->SetActive(true);
                }
                if (::Engine::RectTransform* icon = m_TransformToRotate.Get())
                {
                    // Each opening starts from the upright position, while a fade-in resumed from
                    // Closing keeps its angle.
                    icon->SetLocalEulerAngles({0, 0, 0});
                }
            }
            break;
        case Status::Opening:
            m_Timer -= deltaTime;
            // Tested before the division below, so a duration of 0 ends the fade at once and is
            // never a divisor.
            if (m_Timer <= 0)
            {
                // The opacity stays at the last frame's value until closing.
                m_Status = Status::Open;
            }
            else
            {
                SetOpacity(1 - m_Timer / m_OpeningDuration);
                Turn(deltaTime);
            }
            break;
        // Has no timer: only Hide ends this state.
        case Status::Open:
            Turn(deltaTime);
            break;
        case Status::Closing:
            m_Timer -= deltaTime;
            if (m_Timer <= 0)
            {
                Close();
            }
            else
            {
                SetOpacity(m_Timer / m_ClosingDuration);
                Turn(deltaTime);
            }
            break;
        case Status::Closed:
            break;
    }
}

// Without a canvas group this gives 0: Show during closing then takes the full opening time, and
// Hide during opening closes at the next Update.
float LoadingIconController::Opacity() const
{
    const ::Engine::CanvasGroup* group = m_CanvasGroup.Get();
    return group ? group->alpha() : 0;
}

void LoadingIconController::SetOpacity(float alpha)
{
    if (::Engine::CanvasGroup* group = m_CanvasGroup.Get())
    {
        group->SetAlpha(alpha);
    }
}

void LoadingIconController::Turn(float deltaTime)
{
    // About the icon's own negative z axis: clockwise on screen.
    if (::Engine::RectTransform* icon = m_TransformToRotate.Get())
    {
        // Scaled by the frame time, so the speed does not depend on the frame rate.
        icon->Rotate({0, 0, -deltaTime * m_AngularSpeed});
    }
}

// The common end for Awake, for Hide during the wait and for a finished fade-out. The old timer
// value may stay, since Show sets it anew.
void LoadingIconController::Close()
{
    m_Status = Status::Closed;
    if (::Engine::GameObject* active = m_ActiveGameObject.Get())
    {
        active->SetActive(false);
    }
}
