// TreasureChestClick: the broadcaster's opening state and the chest pick.
#include "kestrel/ui/TreasureChestClick.h"

#include <string>

#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/Physics.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/shell/CarSceneMessages.h"

using Platform::Messenger;

namespace
{

constexpr const char* kOpening = "MSG_L2C_STEALSTATES_TRUE";
constexpr const char* kOpened = "MSG_L2C_STEALSTATES_FALSE";
constexpr const char* kPicked = "MSG_C2L_STEALINDEX";

}  // namespace

void TreasureChestClick::Start()
{
    Messenger::AddListener<>(kOpening, Messenger::Callback<>(this, &TreasureChestClick::SetBoxStateTrue));
    Messenger::AddListener<>(kOpened, Messenger::Callback<>(this, &TreasureChestClick::SetBoxStateFalse));
    // Set once both listeners are in, so OnDestroy removes them only if Start has run.
    m_Listening = true;
}

void TreasureChestClick::OnDestroy()
{
    // The broadcaster outlives the scene; it must not call a destroyed chest set.
    if (m_Listening)
    {
        // Removal names the same message, object and method as Start did, so the two have to
        // change together.
        Messenger::RemoveListener<>(kOpening,
                                    Messenger::Callback<>(this, &TreasureChestClick::SetBoxStateTrue));
        Messenger::RemoveListener<>(kOpened,
                                    Messenger::Callback<>(this, &TreasureChestClick::SetBoxStateFalse));
        m_Listening = false;
    }
}

void TreasureChestClick::Update()
{
    // A tap while a chest is opening is dropped, not kept for later. Nothing in this method sets
    // openingBox; it changes when the broadcasts arrive.
    if (!::Engine::Input::GetMouseButtonDown(0) || openingBox)
    {
        return;
    }
    ::Engine::Camera* camera = ::Engine::Camera::main();
    if (camera == nullptr)
    {
        throw ::Engine::EngineException("TreasureChestClick needs a main camera.");
    }
    const ::Engine::Vector2 pointer = ::Engine::Input::mousePosition();
    ::Engine::RaycastHit hit;
    if (!::Engine::Physics::Raycast(camera->ScreenPointToRay({pointer.x, pointer.y, 0}), hit))
    {
        return;
    }
    ::Engine::Collider* collider = hit.collider.Get();
    if (collider == nullptr)
    {
        return;
    }
    // Chests are matched by name, not by identity, so the hit object need not be a child itself:
    // an object sharing a chest's name picks that chest, and one with another name picks nothing.
    const std::string name = collider->gameObject()->name();
    ::Engine::Transform* own = transform();
    // Direct children only, and the loop runs on after a match: with children a, b, a, a hit on an
    // a sends 0 and then 2.
    for (int i = 0; i < own->childCount(); ++i)
    {
        ::Engine::Transform* child = own->GetChild(i);
        if (child->gameObject()->name() != name)
        {
            continue;
        }
        CarSceneMessages::SendMessageToLuaView(kPicked, i);
        // A child without a box collider still sends its index. Nothing in this class enables a
        // collider again.
        if (auto* box = child->gameObject()->GetComponent<::Engine::BoxCollider>())
        {
            box->SetEnabled(false);
        }
    }
}
