// GUI: the pass record and the queued input it hands out.
#include "kestrel/engine/gui/GUI.h"

#include <algorithm>
#include <optional>

#include "kestrel/engine/gui/GUISkin.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Keeps one shared record of a GUI pass and feeds queued input into it. The Queue methods store
// presses, texts, slider values and drags; between BeginPass and EndPass the control calls append
// a GUIDrawn through Record, and interactive ones then take matching input from the queues.
// EndPass publishes the record for LastPass and drops leftover input, so input has to be queued
// before the pass that should see it ends. The reference Record returns points into a growing
// vector, so a caller must be done with it before another control is recorded.
struct QueuedValue
{
    std::string name;
    std::string text;
    float value = 0;
};

struct QueuedDrag
{
    int windowId;
    Vector2 delta;
};

// Shared by GUI, GUILayout and GUIUtility. The queues outlive BeginPass, because they hold input
// for the pass about to run.
struct State
{
    std::vector<GUIDrawn> current;
    std::vector<GUIDrawn> last;
    Matrix4x4 matrix = Matrix4x4::identity();
    Ref<GUISkin> skin;
    std::string nextControlName;
    std::vector<int> windows;  // the windows being drawn, innermost last
    // Set by DragWindow and consumed by Window after its function returns, so a queued drag has no
    // effect on a window without a strip.
    bool draggedThisWindow = false;
    std::vector<std::string> presses;
    std::vector<QueuedValue> texts;
    std::vector<QueuedValue> sliders;
    std::vector<QueuedDrag> drags;
    std::string clipboard;
};

// Built on the first call, so it is ready even if another static initializer gets here first.
State& TheState()
{
    static State s_State;
    return s_State;
}

// Initializing this constant is what registers Reset; its value is not read.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(&GUI::Reset);

}  // namespace

// Returns the rect after any drag. No position is kept between passes, so the caller has to pass
// the result back in for a move to last.
Rect GUI::Window(int id, Rect rect, const WindowFunction& function, const std::string& title)
{
    State& s = TheState();
    GUIDrawn& drawn = Record(GUIControl::Window, title);
    // Filled in before the function runs: controls recorded inside it may reallocate the vector
    // and leave this reference dangling.
    drawn.rect = rect;
    // Replaces the enclosing window's id, which Record filled in because this id is not on the
    // stack yet.
    drawn.windowId = id;
    s.windows.push_back(id);
    // Pops the id on the way out, even if the function throws, so later controls are not credited
    // to this window.
    struct Leave
    {
        State& s;
        ~Leave() { s.windows.pop_back(); }
    } leave{s};
    // Calling an empty std::function would throw.
    if (function)
    {
        function(id);
    }
    if (s.draggedThisWindow)
    {
        s.draggedThisWindow = false;
        // Takes the oldest drag for this id, one per call. A rect at (10, 20) with delta (5, -3)
        // is returned at (15, 17), while the recorded rect keeps (10, 20).
        const auto found = std::find_if(s.drags.begin(), s.drags.end(),
                                        [id](const QueuedDrag& d) { return d.windowId == id; });
        if (found != s.drags.end())
        {
            rect.x += found->delta.x;
            rect.y += found->delta.y;
            s.drags.erase(found);
        }
    }
    return rect;
}

void GUI::DragWindow(Rect strip)
{
    Record(GUIControl::DragWindow, {}).rect = strip;
    TheState().draggedThisWindow = true;
}

void GUI::SetNextControlName(std::string name)
{
    TheState().nextControlName = std::move(name);
}

const Matrix4x4& GUI::matrix()
{
    return TheState().matrix;
}

void GUI::SetMatrix(const Matrix4x4& value)
{
    TheState().matrix = value;
}

GUISkin* GUI::skin()
{
    return TheState().skin.Get();
}

void GUI::SetSkin(GUISkin* value)
{
    TheState().skin = Ref<GUISkin>(value);
}

void GUI::BeginPass()
{
    State& s = TheState();
    s.current.clear();
    s.matrix = Matrix4x4::identity();
    s.skin = {};
    s.windows.clear();
    s.nextControlName.clear();
}

void GUI::EndPass()
{
    State& s = TheState();
    s.last = std::move(s.current);
    // A moved-from vector has an unspecified state, so it is emptied explicitly.
    s.current.clear();
    s.presses.clear();
    s.texts.clear();
    s.sliders.clear();
    s.drags.clear();
}

const std::vector<GUIDrawn>& GUI::LastPass()
{
    return TheState().last;
}

void GUI::QueuePress(std::string text)
{
    TheState().presses.push_back(std::move(text));
}

void GUI::QueueText(std::string controlName, std::string text)
{
    TheState().texts.push_back({std::move(controlName), std::move(text), 0});
}

void GUI::QueueSlider(std::string controlName, float value)
{
    TheState().sliders.push_back({std::move(controlName), {}, value});
}

void GUI::QueueDrag(int windowId, Vector2 delta)
{
    TheState().drags.push_back({windowId, delta});
}

// Goes further than BeginPass and EndPass: the last finished pass and the clipboard are lost too.
void GUI::Reset()
{
    TheState() = State{};
}

// Stamps the control with the innermost window id (0 outside any), the pending name and the
// current matrix, so those must be set before the control is drawn.
GUIDrawn& GUI::Record(GUIControl control, std::string text, std::initializer_list<GUILayoutOption> options)
{
    State& s = TheState();
    GUIDrawn drawn{control,
                   std::move(text),
                   {},
                   {},
                   0,
                   s.windows.empty() ? 0 : s.windows.back(),
                   std::move(s.nextControlName),
                   std::vector<GUILayoutOption>(options),
                   s.matrix};
    // A name serves one control. The move above does not guarantee an empty string, so it is
    // cleared here.
    s.nextControlName.clear();
    s.current.push_back(std::move(drawn));
    return s.current.back();
}

// Removes just one matching press: of two buttons with the same text, the one drawn first gets it,
// and a second queued press is needed for the other.
bool GUI::TakePress(const std::string& text)
{
    State& s = TheState();
    const auto found = std::find(s.presses.begin(), s.presses.end(), text);
    if (found == s.presses.end())
    {
        return false;
    }
    s.presses.erase(found);
    return true;
}

namespace
{

// Removes and returns the oldest entry queued under the name. An unnamed control gets nothing,
// even if an entry was queued with an empty name.
std::optional<QueuedValue> Take(std::vector<QueuedValue>& queue, const std::string& name)
{
    if (name.empty())
    {
        return std::nullopt;
    }
    const auto found =
        std::find_if(queue.begin(), queue.end(), [&name](const QueuedValue& q) { return q.name == name; });
    if (found == queue.end())
    {
        return std::nullopt;
    }
    QueuedValue taken = std::move(*found);
    queue.erase(found);
    return taken;
}

}  // namespace

bool GUI::TakeText(const std::string& controlName, std::string& text)
{
    std::optional<QueuedValue> taken = Take(TheState().texts, controlName);
    if (!taken)
    {
        return false;
    }
    text = std::move(taken->text);
    return true;
}

bool GUI::TakeSlider(const std::string& controlName, float& value)
{
    std::optional<QueuedValue> taken = Take(TheState().sliders, controlName);
    if (!taken)
    {
        return false;
    }
    value = taken->value;
    return true;
}

void GUILayout::Label(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUI::Record(GUIControl::Label, text, options);
}

void GUILayout::Box(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUI::Record(GUIControl::Box, text, options);
}

bool GUILayout::Button(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUI::Record(GUIControl::Button, text, options);
    return GUI::TakePress(text);
}

bool GUILayout::RepeatButton(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUI::Record(GUIControl::RepeatButton, text, options);
    return GUI::TakePress(text);
}

bool GUILayout::Toggle(bool value, const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    // Holding the reference is fine here, since TakePress touches the press queue and records
    // nothing.
    GUIDrawn& drawn = GUI::Record(GUIControl::Toggle, text, options);
    if (GUI::TakePress(text))
    {
        value = !value;
    }
    drawn.value = value ? 1.0f : 0.0f;
    return value;
}

int GUILayout::Toolbar(int selected, const std::vector<std::string>& texts,
                       std::initializer_list<GUILayoutOption> options)
{
    GUIDrawn& drawn = GUI::Record(GUIControl::Toolbar, {}, options);
    drawn.items = texts;
    // Stops at the first entry with a queued press, so one call uses up at most one. With texts
    // "A", "B" and a press on "B" the result is 1; without a match the caller's selection stands,
    // unchecked against the range.
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (GUI::TakePress(texts[i]))
        {
            selected = static_cast<int>(i);
            break;
        }
    }
    drawn.value = static_cast<float>(selected);
    return selected;
}

std::string GUILayout::TextField(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUIDrawn& drawn = GUI::Record(GUIControl::TextField, text, options);
    // Overwrites the recorded text in place when input is waiting, so the record and the return
    // value agree; otherwise both stay the caller's text.
    GUI::TakeText(drawn.controlName, drawn.text);
    return drawn.text;
}

std::string GUILayout::TextArea(const std::string& text, std::initializer_list<GUILayoutOption> options)
{
    GUIDrawn& drawn = GUI::Record(GUIControl::TextArea, text, options);
    GUI::TakeText(drawn.controlName, drawn.text);
    return drawn.text;
}

float GUILayout::HorizontalSlider(float value, float left, float right,
                                  std::initializer_list<GUILayoutOption> options)
{
    GUIDrawn& drawn = GUI::Record(GUIControl::Slider, {}, options);
    GUI::TakeSlider(drawn.controlName, value);
    // std::clamp needs its low bound first, while a slider may run downwards. With left 10, right
    // 0 and a queued 12, the bounds become 0 and 10 and the result is 10.
    value = std::clamp(value, std::min(left, right), std::max(left, right));
    drawn.value = value;
    return value;
}

Vector2 GUILayout::BeginScrollView(Vector2 position, std::initializer_list<GUILayoutOption> options)
{
    GUIDrawn& drawn = GUI::Record(GUIControl::BeginScrollView, {}, options);
    // The scroll offset travels in the rect's x and y; width and height stay 0.
    drawn.rect = {position.x, position.y, 0, 0};
    return position;
}

void GUILayout::EndScrollView()
{
    GUI::Record(GUIControl::EndScrollView, {});
}

void GUILayout::BeginHorizontal(std::initializer_list<GUILayoutOption> options)
{
    GUI::Record(GUIControl::BeginHorizontal, {}, options);
}

void GUILayout::EndHorizontal()
{
    GUI::Record(GUIControl::EndHorizontal, {});
}

void GUILayout::BeginVertical(const std::string& style, std::initializer_list<GUILayoutOption> options)
{
    // The style name is recorded in the text field.
    GUI::Record(GUIControl::BeginVertical, style, options);
}

void GUILayout::EndVertical()
{
    GUI::Record(GUIControl::EndVertical, {});
}

void GUILayout::Space(float pixels)
{
    GUI::Record(GUIControl::Space, {}).value = pixels;
}

const std::string& GUIUtility::systemCopyBuffer()
{
    return TheState().clipboard;
}

void GUIUtility::SetSystemCopyBuffer(std::string text)
{
    TheState().clipboard = std::move(text);
}

}  // namespace Engine
