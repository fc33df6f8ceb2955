// GUI: stands for the engine's immediate-mode GUI (the OnGUI pass): controls exist only as the
// calls made during a pass; each call is recorded so tests read back what a frame would draw.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

class GUISkin;

enum class GUIControl
{
    Window,
    DragWindow,
    Label,
    Box,
    Button,
    RepeatButton,
    Toggle,
    Toolbar,
    TextField,
    TextArea,
    Slider,
    BeginScrollView,
    EndScrollView,
    BeginHorizontal,
    EndHorizontal,
    BeginVertical,
    EndVertical,
    Space,
};

// A layout request on one control (GUILayout.Width, Height, ExpandWidth, ExpandHeight).
struct GUILayoutOption
{
    enum class Kind
    {
        Width,
        Height,
        ExpandWidth,
        ExpandHeight,
    };
    Kind kind;
    float value;
};

// One drawn control as the pass recorded it.
struct GUIDrawn
{
    GUIControl control;
    std::string text;                // label, caption, title or the text of a text control
    std::vector<std::string> items;  // the entries of a tool bar
    Rect rect;                       // windows and drag strips; zero for laid-out controls
    float value = 0;                 // toggle state, tool-bar selection, slider value, space size
    int windowId = 0;                // the window the control sits in (0 outside any)
    std::string controlName;         // from SetNextControlName
    std::vector<GUILayoutOption> options;
    Matrix4x4 matrix;  // the GUI matrix when the control was drawn
};

// Input is queued before a frame and offered to the next pass: a press goes to the first button,
// repeat button, toggle or tool-bar entry with that exact text; typed text and slider values go to
// the next control named so; a drag moves the window whose caption strip is dragged. What the pass
// does not take is dropped at its end. Main thread only.
class GUI
{
public:
    using WindowFunction = std::function<void(int windowId)>;

    static Rect Window(int id, Rect rect, const WindowFunction& function, const std::string& title);
    // The caption strip (in window coordinates) that drags the window.
    static void DragWindow(Rect strip);
    static void SetNextControlName(std::string name);

    static const Matrix4x4& matrix();
    static void SetMatrix(const Matrix4x4& value);
    static GUISkin* skin();
    static void SetSkin(GUISkin* value);

    // Player side: a pass begins with an identity matrix and no skin.
    static void BeginPass();
    static void EndPass();
    // The controls of the last finished pass, in drawing order.
    static const std::vector<GUIDrawn>& LastPass();

    static void QueuePress(std::string text);
    static void QueueText(std::string controlName, std::string text);
    static void QueueSlider(std::string controlName, float value);
    static void QueueDrag(int windowId, Vector2 delta);

    static void Reset();

private:
    friend class GUILayout;
    static GUIDrawn& Record(GUIControl control, std::string text,
                            std::initializer_list<GUILayoutOption> options = {});
    static bool TakePress(const std::string& text);
    static bool TakeText(const std::string& controlName, std::string& text);
    static bool TakeSlider(const std::string& controlName, float& value);
};

// The laid-out controls (GUILayout): each returns the value after this pass's input.
class GUILayout
{
public:
    static GUILayoutOption Width(float width) { return {GUILayoutOption::Kind::Width, width}; }
    static GUILayoutOption Height(float height) { return {GUILayoutOption::Kind::Height, height}; }
    static GUILayoutOption ExpandWidth(bool expand)
    {
        return {GUILayoutOption::Kind::ExpandWidth, expand ? 1.0f : 0.0f};
    }
    static GUILayoutOption ExpandHeight(bool expand)
    {
        return {GUILayoutOption::Kind::ExpandHeight, expand ? 1.0f : 0.0f};
    }

    static void Label(const std::string& text, std::initializer_list<GUILayoutOption> options = {});
    static void Box(const std::string& text, std::initializer_list<GUILayoutOption> options = {});
    static bool Button(const std::string& text, std::initializer_list<GUILayoutOption> options = {});
    // True while held; a queued press holds it for one pass.
    static bool RepeatButton(const std::string& text, std::initializer_list<GUILayoutOption> options = {});
    // A press flips the value.
    static bool Toggle(bool value, const std::string& text,
                       std::initializer_list<GUILayoutOption> options = {});
    static int Toolbar(int selected, const std::vector<std::string>& texts,
                       std::initializer_list<GUILayoutOption> options = {});
    static std::string TextField(const std::string& text,
                                 std::initializer_list<GUILayoutOption> options = {});
    static std::string TextArea(const std::string& text, std::initializer_list<GUILayoutOption> options = {});
    // The value clamped into [left, right].
    static float HorizontalSlider(float value, float left, float right,
                                  std::initializer_list<GUILayoutOption> options = {});
    static Vector2 BeginScrollView(Vector2 position, std::initializer_list<GUILayoutOption> options = {});
    static void EndScrollView();
    static void BeginHorizontal(std::initializer_list<GUILayoutOption> options = {});
    static void EndHorizontal();
    static void BeginVertical(const std::string& style = {},
                              std::initializer_list<GUILayoutOption> options = {});
    static void EndVertical();
    static void Space(float pixels);
};

// The system clipboard (GUIUtility.systemCopyBuffer).
class GUIUtility
{
public:
    static const std::string& systemCopyBuffer();
    static void SetSystemCopyBuffer(std::string text);
};

}  // namespace Engine
