// ProgressThumb: moves a marker along a filled image, to the fill's end.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// In the late phase of each frame the own rect goes to m_PositionMin + (m_PositionMax -
// m_PositionMin) x fill amount: along x for a horizontal fill, along y for a vertical one; other
// fill methods leave it. Main thread only.
class ProgressThumb : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_FillImage", &ProgressThumb::m_FillImage)
            .Field("m_RectTransform", &ProgressThumb::m_RectTransform)
            .Field("m_PositionMin", &ProgressThumb::m_PositionMin)
            .Field("m_PositionMax", &ProgressThumb::m_PositionMax);
    }

    ::Engine::Ref<::Engine::Image> m_FillImage;
    ::Engine::Ref<::Engine::RectTransform> m_RectTransform;  // the own rect when unset
    float m_PositionMin = 0;
    float m_PositionMax = 1;

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace KTOV_Lumen::Slot
