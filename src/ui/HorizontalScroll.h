// HorizontalScroll: a bar whose two ends and mask move apart (open) or together (close) at a
// fixed speed between a closed and an open width.
#pragma once

#include <functional>
#include <limits>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/ScrollStatus.h"

namespace KTOV_Lumen::Slot
{

// The width moves by unscaled time; the ends sit at minus and plus half the width and the mask
// is as wide as the bar, applied after the frame's updates whenever the width changed. Main
// thread only.
class HorizontalScroll : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_Left", &HorizontalScroll::m_Left)
            .Field("m_Right", &HorizontalScroll::m_Right)
            .Field("m_Mask", &HorizontalScroll::m_Mask)
            .Field("m_Width", &HorizontalScroll::m_Width)
            .Field("m_OpenCloseSpeed", &HorizontalScroll::m_OpenCloseSpeed)
            .Field("m_OpenWidth", &HorizontalScroll::m_OpenWidth)
            .Field("m_CloseWidth", &HorizontalScroll::m_CloseWidth)
            .Property("Width", &HorizontalScroll::Width, &HorizontalScroll::SetWidth)
            .Property("OpenCloseSpeed", &HorizontalScroll::OpenCloseSpeed,
                      &HorizontalScroll::SetOpenCloseSpeed)
            .Property("OpenWidth", &HorizontalScroll::OpenWidth)
            .Property("CloseWidth", &HorizontalScroll::CloseWidth)
            .Property("Status", &HorizontalScroll::Status)
            .Method("Open", &HorizontalScroll::Open)
            .Method("Close", &HorizontalScroll::Close)
            .Method("Stop", &HorizontalScroll::Stop)
            .Method("SetOnOpenCompleteListener", &HorizontalScroll::SetOnOpenCompleteListener)
            .Method("SetOnCloseCompleteListener", &HorizontalScroll::SetOnCloseCompleteListener);
    }

    float Width() const { return m_Width; }
    void SetWidth(float width) { m_Width = width; }
    // Width change per unscaled second.
    float OpenCloseSpeed() const { return m_OpenCloseSpeed; }
    void SetOpenCloseSpeed(float speed) { m_OpenCloseSpeed = speed; }
    float OpenWidth() const { return m_OpenWidth; }
    float CloseWidth() const { return m_CloseWidth; }
    ScrollStatus Status() const { return m_Status; }

    void Open() { m_Status = ScrollStatus::Open; }
    void Close() { m_Status = ScrollStatus::Close; }
    void Stop() { m_Status = ScrollStatus::Static; }
    void SetOnOpenCompleteListener(std::function<void()> action) { m_OnOpenComplete = std::move(action); }
    void SetOnCloseCompleteListener(std::function<void()> action) { m_OnCloseComplete = std::move(action); }

protected:
    void OnEnable() override { m_Status = ScrollStatus::Static; }
    void Update() override;
    void LateUpdate() override;

private:
    // Scene settings.
    ::Engine::Ref<::Engine::RectTransform> m_Left;
    ::Engine::Ref<::Engine::RectTransform> m_Right;
    ::Engine::Ref<::Engine::RectTransform> m_Mask;
    float m_Width = 0;
    float m_OpenCloseSpeed = 0;
    float m_OpenWidth = 1000;
    float m_CloseWidth = 200;

    // So the first frame always lays out.
    float m_LastWidth = -std::numeric_limits<float>::infinity();
    ScrollStatus m_Status = ScrollStatus::Static;
    std::function<void()> m_OnOpenComplete;
    std::function<void()> m_OnCloseComplete;
};

}  // namespace KTOV_Lumen::Slot
