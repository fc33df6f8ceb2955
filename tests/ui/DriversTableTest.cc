// Window, animator and skeletal drivers, the single-pointer guard, pass-on overlays, holes and
// canvas fitting: one scenario per row, each on a fresh player and a small rig.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/BgAdaption.h"
#include "kestrel/ui/Hole.h"
#include "kestrel/ui/HoleImage.h"
#include "kestrel/ui/SafeAreaAdapter.h"
#include "kestrel/ui/SkeletonGraphicExtension.h"
#include "kestrel/ui/UIEventListener.h"
#include "kestrel/ui/UIScaler.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::LogType;

// Runs a table of UI scenarios, each of which builds a small scene, drives it by frames or direct
// pointer calls, and boils the outcome down to one string. The string is compared with the row's
// expected text, so a row can check counters, flags, sizes and log messages together. Rows share
// the fixture's player and log as well as the static guard of UIEventListener, and the loop at the
// end resets all three before each row. A row can therefore be added or moved without regard to
// its neighbours.
class DriversTableTest : public EngineTesting::EngineTest
{
protected:
    // Puts the separator before every part but the first, so one message comes out bare and an
    // empty list gives an empty string.
    std::string Joined(const std::vector<std::string>& parts)
    {
        std::ostringstream out;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            out << (i ? "; " : "") << parts[i];
        }
        return out.str();
    }
    std::string Warnings() { return Joined(Messages(LogType::Warning)); }
    std::string Errors() { return Joined(Messages(LogType::Error)); }
};

// EXPECT_EQ does not stop the test, so the rows after a failing one still run. The lambdas capture
// by reference to reach the fixture's helpers, and are called while the fixture is alive.
TEST_F(DriversTableTest, EachScenarioEndsAsExpected)
{
    // run returns a std::string, so comparing it with expect goes by content and not by pointer.
    // The text must match exactly, spaces included.
    struct Row
    {
        // Printed when the row fails; it has no part in the check.
        const char* scenario;
        std::function<std::string()> run;
        const char* expect;
    };
    const std::vector<Row> rows = {
        {"open ends, then close ends",
         [&]
         {
             WindowRig rig;
             std::string seen;
             auto* probe = rig.go->AddComponent<LateProbe>();
             // Each frame adds one pair, the open count and then the close count, so the three
             // frames of this row give three pairs.
             probe->late = [&] { seen += std::to_string(rig.opened) + std::to_string(rig.closed) + " "; };
             rig.window->Play("OpenAnimation", 0, 0);
             Frames(2, 0.25f);  // the open state is left in the second frame
             // Taken before the close starts, since the flags and counts move on with it: one
             // report, and neither opening nor playing.
             const std::string afterOpen = std::to_string(rig.opened) + " " +
                                           std::to_string(rig.window->isOpening) + " " +
                                           std::to_string(rig.window->IsPlaying());
             rig.window->Play("CloseAnimation", 0, 0);
             Frames(1, 0.25f);
             return seen + "| " + afterOpen + " | " + std::to_string(rig.closed) + " " +
                    std::to_string(rig.window->isClosing) + " " + std::to_string(rig.window->IsPlaying());
         },
         // In the frame the open state is left the late update sees no report; the close report
         // is already there in its frame's late update.
         "00 00 11 | 1 0 0 | 1 0 0"},
        {"other state during open, then the window is disabled",
         [&]
         {
             WindowRig rig;
             rig.window->Play("OpenAnimation", 0, 0);
             // Refused while the open runs: the animator stays in OpenAnimation and the warning is
             // logged.
             rig.window->Play("Wobble", 0, 0);
             const std::string state = rig.animator->currentState();
             // Switching the window off drops the running open. The four frames afterwards last a
             // full second, twice what an open needs in the row above, yet no report comes and
             // both flags stay down.
             rig.go->SetActive(false);
             rig.go->SetActive(true);
             Frames(4, 0.25f);
             return Warnings() + " | " + state + " " + std::to_string(rig.opened) + " " +
                    std::to_string(rig.window->isOpening) + " " + std::to_string(rig.window->IsPlaying());
         },
         "Trying to play [Wobble] during open/close animation. | OpenAnimation 0 0 0"},
        {"close during open, then open",
         [&]
         {
             WindowRig rig;
             rig.window->Play("OpenAnimation", 0, 0);
             Frames(1, 0.25f);
             // Cuts the open after one of its two frames. The first group reads opened 0, closed
             // 1, isOpening 1: the cut open sends no report, and its flag stays up until the next
             // open runs to its end, which gives 1 and 0.
             rig.window->Play("CloseAnimation", 0, 0);
             Frames(2, 0.25f);
             const std::string cut = std::to_string(rig.opened) + std::to_string(rig.closed) +
                                     std::to_string(rig.window->isOpening);
             rig.window->Play("OpenAnimation", 0, 0);
             Frames(2, 0.25f);
             return cut + " " + std::to_string(rig.opened) + std::to_string(rig.window->isOpening);
         },
         "011 10"},
        {"AnimatorController.Play(null); AddSpineAnimation 1.5 + 0.5",
         [&]
         {
             GameObject* go = GameObject::Create("Coin");
             go->AddComponent<Engine::Animator>();
             auto* controller = go->AddComponent<KTOV_Lumen::Slot::AnimatorController>();
             // A missing name is answered with -1 and an error in the log instead of an exception.
             const float played = controller->Play(std::nullopt, true);
             auto* graphic = go->AddComponent<Platform::Spine::SkeletonGraphic>();
             auto data = std::make_shared<Platform::Spine::SkeletonData>();
             data->AddAnimation("idle", 1.0f, {});
             data->AddAnimation("win", 1.5f, {});
             graphic->SetSkeletonData(data);
             KTOV_Lumen::Slot::SkeletonGraphicExtension::PlaySpineAnimation(graphic, "idle", false);
             // The result is the queued clip's 1.5 s plus the 0.5 s delay, which is 2. The 1.0 s
             // of the idle clip already playing is not counted.
             const float queued =
                 KTOV_Lumen::Slot::SkeletonGraphicExtension::AddSpineAnimation(graphic, "win", false, 0.5f);
             std::ostringstream out;
             out << played << " " << Errors() << " | " << queued;
             return out.str();
         },
         "-1 Aniamtion name must not be null! | 2"},
        {"A holds the guard, B's down is refused, B lifts first",
         [&]
         {
             MakeEventSystem();
             GameObject* canvas = MakeCanvas();
             // Covers the area of both A and B and is made before them, so it lies underneath and
             // counts the presses and releases they pass on.
             auto* below = MakeImage("Below", canvas, 500, 500, 1000, 1000)->AddComponent<PointerProbe>();
             GameObject* a = MakeImage("A", canvas, 200, 200, 100, 100);
             GameObject* b = MakeImage("B", canvas, 600, 600, 100, 100);
             auto* listenerA = UIEventListener::Get(a);
             auto* listenerB = UIEventListener::Get(b);
             auto downA = PointerOn(a, 0, 200, 200);
             auto downB = PointerOn(b, 1, 600, 600);
             listenerA->OnPointerDown(downA);
             listenerB->OnPointerDown(downB);
             // B never got the guard, so its release must neither reach the object below nor free
             // the guard A holds. The first groups read one down and no up, then guard 1, A
             // holding 1, and B with 0 stored points.
             listenerB->OnPointerUp(downB);
             std::ostringstream out;
             out << below->downs << below->ups << " " << UIEventListener::singleInput << listenerA->selfInput
                 << listenerB->downPoints.size();
             // A's release is passed on and frees the guard, so B's second press is accepted. That
             // makes two downs and one up, with B now the holder.
             listenerA->OnPointerUp(downA);
             listenerB->OnPointerDown(downB);
             out << " " << below->downs << below->ups << " " << listenerB->selfInput;
             return out.str();
         },
         // Only A's down reached the object below; B's refused press left nothing to release.
         "10 110 21 1"},
        {"a press of 0.6 s; an overlay on two stacked buttons",
         [&]
         {
             MakeEventSystem();
             GameObject* canvas = MakeCanvas();
             int lower = 0;
             int upper = 0;
             // The inner lambda captures a reference parameter, which binds to the caller's lower
             // or upper. The listener therefore stays valid after this helper returns, as long as
             // those counters live.
             auto button = [&](const char* name, int& count)
             {
                 GameObject* go = MakeImage(name, canvas, 300, 300, 200, 100);
                 go->AddComponent<Engine::Button>()->onClick().AddListener(
                     Engine::Button::ButtonClickedEvent::Listener::FromCallable([&count] { ++count; }));
             };
             button("Lower", lower);
             button("Upper", upper);
             GameObject* overlay = MakeImage("Overlay", canvas, 300, 300, 400, 400);
             auto* listener = overlay->AddComponent<UIEventListener>();
             auto press = PointerOn(overlay, 0, 300, 300);
             listener->OnPointerDown(press);
             // Three frames of 0.2 s hold the press for 0.6 s, which is too long for a click, so
             // both counters stay at 0. The second press has no frame between down and up and
             // counts.
             Frames(3, 0.2f);
             listener->OnPointerUp(press);
             listener->OnPointerClick(press);
             std::ostringstream out;
             out << lower << upper;
             Frames(1, 0.2f);
             listener->OnPointerDown(press);
             listener->OnPointerUp(press);
             // This listener passes the click to both stacked buttons, giving 1 and 1.
             listener->OnPointerClick(press);
             out << " " << lower << upper;
             listener->SetEnabled(false);
             auto* special = overlay->AddComponent<UISpecialEventListener>();
             // This one reaches the topmost button alone, so upper goes to 2 while lower stays at
             // 1.
             special->OnPointerClick(press);
             out << " " << lower << upper;
             return out.str();
         },
         "00 11 12"},
        {"Hole inside and outside; HoleImage at stencil depth 2",
         [&]
         {
             GameObject* canvas = MakeCanvas();
             GameObject* outer = MakeImage("Outer", canvas, 0, 0, 2000, 2000);
             outer->AddComponent<Engine::Mask>();
             GameObject* holeObject = MakeImage("Hole", outer, 400, 400, 200, 200);
             auto* hole = holeObject->AddComponent<KTOV_Lumen::Slot::Hole>();
             GameObject* overlay = MakeRect("Overlay", holeObject, 0, 0, 2000, 2000);
             auto* image = overlay->AddComponent<KTOV_Lumen::Slot::HoleImage>();
             Engine::Material base("UI/Default");
             Engine::Material* used = image->GetModifiedMaterial(&base);
             std::ostringstream out;
             // The digits come in the order written here: inside, outside, stencil value, read
             // mask, and so on. At depth 2 the read mask is 3, the two lowest bits, or 2 * 2 - 1.
             out << hole->IsRaycastLocationValid({450, 450}, nullptr)
                 << hole->IsRaycastLocationValid({100, 100}, nullptr) << " " << image->stencilValue() << " "
                 << used->GetInt("_StencilReadMask") << " " << used->GetInt("_Stencil")
                 << used->GetInt("_StencilWriteMask") << " " << used->GetInt("_StencilComp")
                 << used->GetInt("_StencilOp") << " " << used->GetInt("_ColorMask");
             return out.str();
         },
         // Taps inside pass through, outside are caught; reference 0 and write mask 0, not-equal
         // (6), keep (0), all colours (15).
         "01 2 3 00 60 15"},
        {"2048x1024 background on 1920x1080; under a scaler at 0.8",
         [&]
         {
             GameObject* canvas = MakeCanvas();
             GameObject* scaled = MakeRect("Scaled", canvas, 0, 0, 100, 100);
             auto* scaler = scaled->AddComponent<KTOV_Lumen::Slot::UIScaler>();
             scaled->transform()->SetLocalScale({0.8f, 0.8f, 1});
             Engine::Texture2D texture(2048, 1024, "bg");
             GameObject* bg = MakeRect("Bg", scaled, 0, 0, 10, 10);
             // Kept inactive until the texture is set, so the background has its image by the time
             // it becomes active.
             bg->SetActive(false);
             bg->AddComponent<Engine::RawImage>()->SetTexture(&texture);
             bg->AddComponent<KTOV_Lumen::Slot::BgAdaption>();
             bg->SetActive(true);
             Frames(2);
             const Engine::Rect r = dynamic_cast<Engine::RectTransform*>(bg->transform())->rect();
             std::ostringstream out;
             // The picture is twice as wide as high. Fitted to the width it would be 1920x960 and
             // leave 120 rows bare, so the height decides: 1080 * 2 = 2160 wide. The local scale
             // is 1 / 0.8 = 1.25, which cancels the scaler above it.
             out << r.width << "x" << r.height << " " << bg->transform()->localScale().x << " "
                 << scaler->GetCurrentScale().x;
             return out.str();
         },
         "2160x1080 1.25 0.8"},
        {"a notch, with a safe area at y 0",
         [&]
         {
             Engine::Application::SetPlatformName("Android");
             // The platform name, the Java answer and the safe area are all in place before the
             // object becomes active.
             Platform::JavaBridge::InstallStatic(
                 "com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", Platform::JavaType::Boolean,
                 [](const std::vector<Platform::JavaValue>&) { return Platform::JavaValue(true); });
             Engine::Screen::SetSafeArea({0, 0, 1920, 1000});
             GameObject* go = GameObject::Create("Top");
             go->SetActive(false);
             go->AddComponent<Engine::RectTransform>()->SetAnchoredPosition({5, 0});
             go->AddComponent<SafeAreaAdapter>();
             go->SetActive(true);
             const Engine::Vector2 p =
                 dynamic_cast<Engine::RectTransform*>(go->transform())->anchoredPosition();
             std::ostringstream out;
             // Only the vertical position moves, from 0 to -80; the 5 shows that x is kept.
             out << p.x << " " << p.y;
             return out.str();
         },
         "5 -80"},
    };
    for (const Row& row : rows)
    {
        // A restarted player alone is not enough. The guard is static, and the row with A and B
        // ends with B still holding it, so without the reset the presses of the next row would be
        // refused. Old log lines would likewise show up in Warnings and Errors.
        RestartPlayer();
        ClearLog();
        UIEventListener::ResetSingleInput();
        EXPECT_EQ(row.run(), row.expect) << row.scenario;
    }
}

}  // namespace UiTesting
