// The information windows' rows and the memory sampler.
#include "kestrel/game/DebuggerComponent.InformationWindows.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>
#include <typeindex>
#include <typeinfo>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/device/SystemLanguage.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Profiler.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine
{

namespace
{

using Core::Utility::Text;
using ::Engine::GUILayout;

// Draws the debugger overlay's pages of engine facts and samples the memory of live engine
// objects. The fact windows hold no state: a draw reads the engine's getters anew, turns the
// values into text with the small helpers and lays them out as a bold heading over a box.
// RuntimeMemoryInformationWindow instead keeps a snapshot, which TakeSample fills and later draws
// show unchanged until the button is pressed again. Layout groups are opened and closed within the
// same method, so an early return between the two calls would leave a group open for whatever is
// drawn next.
std::string Str(const Core::FormatArg& value)
{
    return Text::Format("{0}", value);
}

// Used for touch positions and movements, so both read as a pair in one cell.
std::string Vec(::Engine::Vector2 v)
{
    return Text::Format("({0}, {1})", v.x, v.y);
}

// The switch has no default label, so a compiler can warn when a new enumerator is left out.
// Unknown, and a number outside the enum, leave the switch and reach the last return.
const char* DeviceTypeName(::Engine::DeviceType type)
{
    switch (type)
    {
        case ::Engine::DeviceType::Handheld:
            return "Handheld";
        case ::Engine::DeviceType::Console:
            return "Console";
        case ::Engine::DeviceType::Desktop:
            return "Desktop";
        case ::Engine::DeviceType::Unknown:
            break;
    }
    return "Unknown";
}

// Follows the same pattern as DeviceTypeName: NotReachable breaks out to the shared return, which
// also serves values outside the enum.
const char* ReachabilityName(::Engine::NetworkReachability reachability)
{
    switch (reachability)
    {
        case ::Engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "Reachable Via Carrier Data Network";
        case ::Engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "Reachable Via Local Area Network";
        case ::Engine::NetworkReachability::NotReachable:
            break;
    }
    return "Not Reachable";
}

// The five phases return from inside the switch, so "Unknown" appears just for a value outside
// them.
const char* TouchPhaseName(::Engine::TouchPhase phase)
{
    switch (phase)
    {
        case ::Engine::TouchPhase::Began:
            return "Began";
        case ::Engine::TouchPhase::Moved:
            return "Moved";
        case ::Engine::TouchPhase::Stationary:
            return "Stationary";
        case ::Engine::TouchPhase::Ended:
            return "Ended";
        case ::Engine::TouchPhase::Canceled:
            return "Canceled";
    }
    return "Unknown";
}

// The bold tags are rich text markup, so the label depends on a skin style that reads such tags.
void Heading(const std::string& title)
{
    GUILayout::Label("<b>" + title + "</b>");
}

// The headless device has no such sensor.
void NoSensor(const std::string& title, const std::string& sensor)
{
    Heading(title);
    GUILayout::BeginVertical("box");
    GUILayout::Label("This device has no " + sensor + ".");
    GUILayout::EndVertical();
}

}  // namespace

// Each row converts its value to text first, because DrawItem is given a title and a text. Numbers
// and flags go through Str, while the device type goes through its name table.
void DebuggerComponent::SystemInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::SystemInfo;
    Heading("System Information");
    GUILayout::BeginVertical("box");
    DrawItem("Device Model", SystemInfo::deviceModel());
    DrawItem("Device Type", DeviceTypeName(SystemInfo::deviceType()));
    DrawItem("Operating System", SystemInfo::operatingSystem());
    DrawItem("64-bit Operating System", Str(SystemInfo::is64BitOperatingSystem()));
    // The unit is added to the text here and no conversion is done, so the getter has to report
    // megabytes.
    DrawItem("System Memory Size", Str(SystemInfo::systemMemorySize()) + " MB");
    GUILayout::EndVertical();
}

// Reads the settings on every draw, so a change of reachability or target frame rate shows on the
// next one.
void DebuggerComponent::EnvironmentInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Application;
    Heading("Environment Information");
    GUILayout::BeginVertical("box");
    DrawItem("Application Identifier", Application::identifier());
    DrawItem("Application Version", Application::version());
    DrawItem("Platform", Application::platformName());
    DrawItem("System Language", ::Engine::SystemLanguageName(Application::systemLanguage()));
    DrawItem("Internet Reachability", ReachabilityName(Application::internetReachability()));
    DrawItem("Is Editor", Str(Application::isEditor()));
    DrawItem("Target Frame Rate", Str(Application::targetFrameRate()));
    GUILayout::EndVertical();
}

void DebuggerComponent::ScreenInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Screen;
    Heading("Screen Information");
    GUILayout::BeginVertical("box");
    DrawItem("Resolution", Text::Format("{0} x {1}", Screen::width(), Screen::height()));
    DrawItem("DPI", Str(Screen::dpi()));
    // The rectangle is read once, so its four numbers in the row below belong to the same moment.
    const ::Engine::Rect safe = Screen::safeArea();
    DrawItem("Safe Area", Text::Format("x {0}, y {1}, ", safe.x, safe.y) +
                              Text::Format("width {0}, height {1}", safe.width, safe.height));
    // The orientation is shown as the enumerator's number rather than its name, so reordering that
    // enum changes what this row prints.
    DrawItem("Orientation", Str(static_cast<int>(Screen::orientation())));
    DrawItem("Sleep Timeout", Str(Screen::sleepTimeout()));
    GUILayout::EndVertical();
}

void DebuggerComponent::GraphicsInformationWindow::OnDrawScrollableWindow()
{
    Heading("Graphics Information");
    GUILayout::BeginVertical("box");
    DrawItem("Texture Format", ::Engine::Texture2D::formatName());
    DrawItem("Screen DPI", Str(::Engine::Screen::dpi()));
    GUILayout::EndVertical();
}

void DebuggerComponent::InputSummaryInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Input;
    Heading("Input Summary Information");
    GUILayout::BeginVertical("box");
    DrawItem("Multi Touch Enabled", Str(Input::multiTouchEnabled()));
    DrawItem("Touch Count", Str(Input::touchCount()));
    GUILayout::EndVertical();
}

// Draws one row for the count and then one for each current touch. With no touches the loop adds
// nothing and the box holds the count alone.
void DebuggerComponent::InputTouchInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Input;
    Heading("Input Touch Information");
    GUILayout::BeginVertical("box");
    DrawItem("Touch Count", Str(Input::touchCount()));
    for (const ::Engine::Touch& touch : Input::touches())
    {
        // The row is titled by finger id and not by its place in the list, so a finger keeps its
        // title when another one before it is lifted. The value joins phase, position, movement
        // and tap count.
        DrawItem(Text::Format("Touch {0}", touch.fingerId),
                 Text::Format("{0} at {1}, moved {2}, ", TouchPhaseName(touch.phase), Vec(touch.position),
                              Vec(touch.deltaPosition)) +
                     Text::Format("taps {0}", touch.tapCount));
    }
    GUILayout::EndVertical();
}

// This and the three windows after it differ in their two texts alone; NoSensor draws the whole
// page and asks the engine nothing.
void DebuggerComponent::InputLocationInformationWindow::OnDrawScrollableWindow()
{
    NoSensor("Input Location Information", "location service");
}

void DebuggerComponent::InputAccelerationInformationWindow::OnDrawScrollableWindow()
{
    NoSensor("Input Acceleration Information", "accelerometer");
}

void DebuggerComponent::InputGyroscopeInformationWindow::OnDrawScrollableWindow()
{
    NoSensor("Input Gyroscope Information", "gyroscope");
}

void DebuggerComponent::InputCompassInformationWindow::OnDrawScrollableWindow()
{
    NoSensor("Input Compass Information", "compass");
}

// Shows the active scene next to the persistent one, which has its own root count, so objects kept
// there are not part of the active scene's number.
void DebuggerComponent::SceneInformationWindow::OnDrawScrollableWindow()
{
    // Fetched once, so that name, path and root count describe the same scene.
    const ::Engine::Scene scene = ::Engine::SceneManager::GetActiveScene();
    Heading("Scene Information");
    GUILayout::BeginVertical("box");
    DrawItem("Active Scene Name", scene.name());
    DrawItem("Active Scene Path", scene.path());
    DrawItem("Active Scene Root Count", Str(scene.rootCount()));
    DrawItem("Persistent Root Count", Str(::Engine::SceneManager::GetPersistentScene().rootCount()));
    GUILayout::EndVertical();
}

void DebuggerComponent::PathInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Application;
    Heading("Path Information");
    GUILayout::BeginVertical("box");
    DrawItem("Data Path", Application::dataPath());
    DrawItem("Persistent Data Path", Application::persistentDataPath());
    DrawItem("Streaming Assets Path", Application::streamingAssetsPath());
    DrawItem("Temporary Cache Path", Application::temporaryCachePath());
    GUILayout::EndVertical();
}

// Lists scaled and unscaled clocks together, which makes a changed time scale visible: at a scale
// of 0.5 the delta time should be about half the unscaled delta time.
void DebuggerComponent::TimeInformationWindow::OnDrawScrollableWindow()
{
    using ::Engine::Time;
    Heading("Time Information");
    GUILayout::BeginVertical("box");
    DrawItem("Time Scale", Str(Time::timeScale()));
    DrawItem("Frame Count", Str(Time::frameCount()));
    DrawItem("Time", Str(Time::time()));
    DrawItem("Delta Time", Str(Time::deltaTime()));
    DrawItem("Unscaled Time", Str(Time::unscaledTime()));
    DrawItem("Unscaled Delta Time", Str(Time::unscaledDeltaTime()));
    DrawItem("Fixed Delta Time", Str(Time::fixedDeltaTime()));
    DrawItem("Realtime Since Startup", Str(Time::realtimeSinceStartup()));
    GUILayout::EndVertical();
}

void DebuggerComponent::QualityInformationWindow::OnDrawScrollableWindow()
{
    Heading("Quality Information");
    GUILayout::BeginVertical("box");
    DrawItem("Target Frame Rate", Str(::Engine::Application::targetFrameRate()));
    GUILayout::EndVertical();
}

void DebuggerComponent::WebPlayerInformationWindow::OnDrawScrollableWindow()
{
    Heading("Web Player Information");
    GUILayout::BeginVertical("box");
    GUILayout::Label("This build is not a web player.");
    GUILayout::EndVertical();
}

// Walks the live objects again on every draw, so the figures are current but cost a full pass over
// the list each time. The memory windows avoid that cost by sampling on request.
void DebuggerComponent::ProfilerInformationWindow::OnDrawScrollableWindow()
{
    const std::vector<::Engine::Object*> objects = ::Engine::Profiler::LiveObjects();
    // A 64-bit sum, since the sizes together may pass the 2 GB that a 32-bit integer can hold.
    int64_t total = 0;
    for (const ::Engine::Object* object : objects)
    {
        total += ::Engine::Profiler::GetRuntimeMemorySizeLong(*object);
    }
    Heading("Profiler Information");
    GUILayout::BeginVertical("box");
    DrawItem("Live Object Count", Str(static_cast<int64_t>(objects.size())));
    DrawItem("Live Object Memory", RuntimeMemoryInformationWindow::GetByteLengthString(total));
    GUILayout::EndVertical();
}

// The kind is set once here and has no setter, so a window keeps to one kind and its samples never
// mix two.
DebuggerComponent::RuntimeMemoryInformationWindow::RuntimeMemoryInformationWindow(Kind kind) : m_Kind(kind) {}

// The name is used both on the button and in the summary line, where an "s" is added for the
// plural. A new Kind needs a case here and one in TakeSample; without them it would read "Object"
// and match nothing.
const char* DebuggerComponent::RuntimeMemoryInformationWindow::KindName() const
{
    switch (m_Kind)
    {
        case Kind::All:
            return "Object";
        case Kind::Texture:
            return "Texture";
        case Kind::Mesh:
            return "Mesh";
        case Kind::Material:
            return "Material";
        case Kind::AnimationClip:
            return "AnimationClip";
        case Kind::AudioClip:
            return "AudioClip";
        case Kind::Font:
            return "Font";
        case Kind::GameObject:
            return "GameObject";
        case Kind::Component:
            return "Component";
    }
    return "Object";
}

// Replaces the snapshot in four steps: reset the totals, collect the matching objects, sort them
// by size, then mark the duplicates. The samples hold copies of name, type and size and no object
// pointers, so the list can still be drawn after the objects are gone.
void DebuggerComponent::RuntimeMemoryInformationWindow::TakeSample()
{
    // The list and its three totals are reset together, as the loops below add to them; a second
    // sample would otherwise be counted on top of the first.
    m_Samples.clear();
    m_SampleSize = 0;
    m_DuplicateSampleCount = 0;
    m_DuplicateSampleSize = 0;
    for (::Engine::Object* object : ::Engine::Profiler::LiveObjects())
    {
        // Starts as false, so a kind whose case sets nothing, such as AudioClip, ends with an
        // empty sample.
        bool matches = false;
        switch (m_Kind)
        {
            case Kind::All:
                matches = true;
                break;
            case Kind::Texture:
                // The cast tests the object's real type and accepts derived classes as well. That
                // is why the Component case catches the concrete component classes and not just
                // the base.
                matches = dynamic_cast<::Engine::Texture2D*>(object) != nullptr;
                break;
            case Kind::Mesh:
                matches = dynamic_cast<::Engine::Mesh*>(object) != nullptr;
                break;
            case Kind::Material:
                matches = dynamic_cast<::Engine::Material*>(object) != nullptr;
                break;
            case Kind::AnimationClip:
                matches = dynamic_cast<::Engine::AnimationClip*>(object) != nullptr;
                break;
            case Kind::AudioClip:
                // The headless engine loads no audio clips.
                break;
            case Kind::Font:
                matches = dynamic_cast<::Engine::Font*>(object) != nullptr;
                break;
            case Kind::GameObject:
                matches = dynamic_cast<::Engine::GameObject*>(object) != nullptr;
                break;
            case Kind::Component:
                matches = dynamic_cast<::Engine::Component*>(object) != nullptr;
                break;
        }
        if (!matches)
        {
            continue;
        }
        // Since the object is polymorphic, typeid on the dereferenced pointer gives its real
        // class. The Type column therefore names the concrete class even when the window samples
        // by a base class.
        Sample sample{object->name(), Core::TypeNameOf(typeid(*object)),
                      ::Engine::Profiler::GetRuntimeMemorySizeLong(*object), false};
        m_SampleSize += sample.Size;
        m_Samples.push_back(std::move(sample));
    }
    // Largest first, which is the order Samples() promises and which the row limit in the draw
    // relies on. The stable sort keeps objects of equal size in the order the profiler listed
    // them, so rows do not swap places without cause.
    std::stable_sort(m_Samples.begin(), m_Samples.end(),
                     [](const Sample& a, const Sample& b) { return a.Size > b.Size; });
    // Maps name, type and size to the first sample that has them. The values point into m_Samples,
    // so the vector must be sorted before this and must not grow or be reordered while the map is
    // in use.
    std::map<std::tuple<std::string, std::string, int64_t>, Sample*> firsts;
    for (Sample& sample : m_Samples)
    {
        // try_emplace leaves an existing entry alone and returns it, so found is the first sample
        // with this key whenever inserted is false.
        auto [found, inserted] = firsts.try_emplace({sample.Name, sample.Type, sample.Size}, &sample);
        if (!inserted)
        {
            // The first of a set is marked when a later one turns up, but it is not counted. Three
            // meshes with the same name and type and 2048 bytes each give three highlighted rows,
            // a duplicate count of 2 and a duplicate size of 4096.
            found->second->Highlight = true;
            sample.Highlight = true;
            ++m_DuplicateSampleCount;
            m_DuplicateSampleSize += sample.Size;
        }
    }
    m_SampleTime = std::chrono::system_clock::now();
    // A flag of its own, because an empty m_Samples can also mean that a sample was taken and
    // nothing matched. In that case the window shows a count of 0 rather than the request to take
    // a sample.
    m_Sampled = true;
}

// Divides by 1024 until the value is below 1024 or the units run out. 1536 becomes 1.5 and reads
// "1.50 KB"; 5242880 becomes 5120 KB, is divided once more and reads "5.00 MB".
std::string DebuggerComponent::RuntimeMemoryInformationWindow::GetByteLengthString(int64_t byteLength)
{
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    // Small sizes stay whole numbers without decimals. Zero, and a negative length as well, also
    // end here and never reach the division.
    if (byteLength < 1024)
    {
        return Text::Format("{0} Bytes", byteLength);
    }
    // This first division already brings the value to kilobytes, which is why the unit index
    // starts at 0 for "KB".
    double value = static_cast<double>(byteLength) / 1024.0;
    size_t unit = 0;
    // The second test keeps the index inside the table: at "TB" the loop stops, so 2048 terabytes
    // read "2048.00 TB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits))
    {
        value /= 1024.0;
        ++unit;
    }
    return Text::Format("{0} {1}", TwoDecimals(value), kUnits[unit]);
}

// Handles the button before looking at m_Sampled, so a sample taken in this pass is already shown
// by it.
void DebuggerComponent::RuntimeMemoryInformationWindow::OnDrawScrollableWindow()
{
    const char* kind = KindName();
    Heading(Text::Format("{0} Runtime Memory Information", kind));
    GUILayout::BeginVertical("box");
    if (GUILayout::Button(Text::Format("Take Sample for {0}", kind), {GUILayout::Height(30)}))
    {
        TakeSample();
    }
    if (!m_Sampled)
    {
        GUILayout::Label(Text::Format("<b>Please take sample for {0} first.</b>", kind));
    }
    else
    {
        // The arguments only view their texts, so the texts are held here.
        const std::string when = ConsoleWindow::FormatLogTime("yyyy-MM-dd HH:mm:ss", m_SampleTime);
        const std::string total = GetByteLengthString(m_SampleSize);
        const std::string duplicated = GetByteLengthString(m_DuplicateSampleSize);
        // Both branches state count, total size and time; the longer sentence is used when at
        // least one repeat was found. An example is "5 Textures (10.00 KB) obtained at ..., while
        // 2 Textures (4.00 KB) might be duplicated."
        if (m_DuplicateSampleCount > 0)
        {
            // The order must match the numbers in the format text below, where {1}, the kind, is
            // used twice.
            const std::vector<Core::FormatArg> args{static_cast<int64_t>(m_Samples.size()),
                                                    kind,
                                                    total,
                                                    when,
                                                    m_DuplicateSampleCount,
                                                    duplicated};
            GUILayout::Label(Text::Format(
                "<b>{0} {1}s ({2}) obtained at {3}, while {4} {1}s ({5}) might be duplicated.</b>", &args));
        }
        else
        {
            const std::vector<Core::FormatArg> args{static_cast<int64_t>(m_Samples.size()), kind, total,
                                                    when};
            GUILayout::Label(Text::Format("<b>{0} {1}s ({2}) obtained at {3}.</b>", &args));
        }
        // The limit applies to the drawn rows and not to the summary. With 1000 samples the line
        // above still says 1000, and the 300 rows below are the largest ones because the list is
        // sorted.
        const size_t shown = std::min(m_Samples.size(), ShowSampleCount);
        for (size_t i = 0; i < shown; ++i)
        {
            const Sample& sample = m_Samples[i];
            GUILayout::BeginHorizontal();
            // Wraps a cell in yellow when the sample is part of a duplicate set. The lambda refers
            // to this iteration's sample, so it must not be kept beyond the loop body.
            const auto cell = [&sample](const std::string& text)
            { return sample.Highlight ? "<color=yellow>" + text + "</color>" : text; };
            GUILayout::Label(cell(sample.Name));
            GUILayout::Label(cell(sample.Type));
            GUILayout::Label(cell(GetByteLengthString(sample.Size)));
            GUILayout::EndHorizontal();
        }
    }
    GUILayout::EndVertical();
}

}  // namespace VEX::Kestrel::Engine
