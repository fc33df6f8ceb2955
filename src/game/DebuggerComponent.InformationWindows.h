// The debugger overlay's read-only windows: engine and device facts, and memory samples.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/game/DebuggerComponent.h"

namespace VEX::Kestrel::Engine
{

// Each draws rows of facts the engine reports for its topic; a device without a sensor says so.
#define KESTREL_DEBUGGER_INFORMATION_WINDOW(Name)                             \
    class DebuggerComponent::Name final : public ScrollableDebuggerWindowBase \
    {                                                                         \
    protected:                                                                \
        void OnDrawScrollableWindow() override;                               \
    };

KESTREL_DEBUGGER_INFORMATION_WINDOW(SystemInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(EnvironmentInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(ScreenInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(GraphicsInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputSummaryInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputTouchInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputLocationInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputAccelerationInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputGyroscopeInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(InputCompassInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(SceneInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(PathInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(TimeInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(QualityInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(WebPlayerInformationWindow)
KESTREL_DEBUGGER_INFORMATION_WINDOW(ProfilerInformationWindow)

#undef KESTREL_DEBUGGER_INFORMATION_WINDOW

// The loaded engine objects of one kind with their sizes, as of the last "Take Sample".
class DebuggerComponent::RuntimeMemoryInformationWindow final : public ScrollableDebuggerWindowBase
{
public:
    enum class Kind
    {
        All,
        Texture,
        Mesh,
        Material,
        AnimationClip,
        AudioClip,
        Font,
        GameObject,
        Component,
    };

    struct Sample
    {
        std::string Name;
        std::string Type;
        int64_t Size = 0;
        bool Highlight = false;  // shares name, type and size with another sample
    };

    // Rows drawn at most; the rest are counted only.
    static constexpr size_t ShowSampleCount = 300;

    explicit RuntimeMemoryInformationWindow(Kind kind);

    // The kind's name in the window's texts ("Object" for all).
    const char* KindName() const;
    // Largest first.
    const std::vector<Sample>& Samples() const { return m_Samples; }
    int DuplicateSampleCount() const { return m_DuplicateSampleCount; }
    void TakeSample();

    // "{0} Bytes" below 1 KB, else "{0} KB", "{0} MB", "{0} GB" or "{0} TB" with two decimals.
    static std::string GetByteLengthString(int64_t byteLength);

protected:
    void OnDrawScrollableWindow() override;

private:
    Kind m_Kind;
    std::vector<Sample> m_Samples;
    std::chrono::system_clock::time_point m_SampleTime{};
    int64_t m_SampleSize = 0;
    int m_DuplicateSampleCount = 0;
    int64_t m_DuplicateSampleSize = 0;
    bool m_Sampled = false;
};

}  // namespace VEX::Kestrel::Engine
