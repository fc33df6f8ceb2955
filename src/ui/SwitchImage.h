// SwitchImage: an image carousel on two raw images: each image is shown for a while, then the
// other one, holding the next texture, cross-fades over it; optionally drives page dots.
#pragma once

#include <functional>
#include <memory>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/platform/Tweener.h"
#include "kestrel/ui/NavigationPoint.h"

namespace KTOV_Lumen::Slot
{

// Textures come from getImageCallback, by index; the visible image is the current one and the
// other waits, hidden, for the next switch. Main thread only.
class SwitchImage : public ::Engine::ScriptBehaviour
{
public:
    // Walks indices 0 .. count - 1 in a circle; -1 stands for no index.
    class CircleIndexQueue
    {
    public:
        void Reset(int inCount)
        {
            walkIndex = -1;
            count = inCount;
        }
        int QueryNext();
        int QueryPre();
        // Walks to index; -1 (walk unchanged) for one outside 0 .. count - 1.
        int QueryFrom(int index);
        bool IsEmpty() const { return count <= 0; }
        int GetCount() const { return count; }
        int GetCurrWalkIndex() const { return walkIndex; }

    private:
        int walkIndex = -1;
        int count = 0;
    };

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("spriteImage1", &SwitchImage::spriteImage1)
            .Field("spriteImage2", &SwitchImage::spriteImage2)
            .Field("displayDuration", &SwitchImage::displayDuration)
            .Field("appearDuration", &SwitchImage::appearDuration)
            .Field("disappearDuration", &SwitchImage::disappearDuration)
            .Field("navigationPoint", &SwitchImage::navigationPoint)
            .Field("maxCount", &SwitchImage::maxCount)
            .Property(
                "onStartSwitch", +[](const SwitchImage&) { return nullptr; },
                +[](SwitchImage& s, std::function<void(int)> f) { s.onStartSwitch = std::move(f); })
            .Property(
                "onSwitchComplete", +[](const SwitchImage&) { return nullptr; },
                +[](SwitchImage& s, std::function<void(int)> f) { s.onSwitchComplete = std::move(f); })
            .Property(
                "getImageCallback", +[](const SwitchImage&) { return nullptr; },
                +[](SwitchImage& s, std::function<::Engine::Texture2D*(int)> f)
                { s.getImageCallback = std::move(f); })
            .Method("SetMaxCount", &SwitchImage::SetMaxCount)
            .Method("StartDisplay", &SwitchImage::StartDisplay)
            .Method("SwitchImageManual", &SwitchImage::SwitchImageManual)
            .Method("SwitchPre", &SwitchImage::SwitchPre)
            .Method("SwitchNext", &SwitchImage::SwitchNext)
            .Method("SetTexture", &SwitchImage::SetTexture)
            .Method("GetCurrRawImage", &SwitchImage::GetCurrRawImage)
            .Method("ConfirmShouldScroll", &SwitchImage::ConfirmShouldScroll)
            .Method("KillAllTween", &SwitchImage::KillAllTween);
    }

    // Scene settings; the curve is set by code.
    ::Engine::Ref<::Engine::RawImage> spriteImage1;
    ::Engine::Ref<::Engine::RawImage> spriteImage2;
    // Seconds each image is shown (scaled time).
    float displayDuration = 3;
    float appearDuration = 0.6f;
    float disappearDuration = 0.6f;
    ::Engine::Ref<NavigationPoint> navigationPoint;
    ::Engine::AnimationCurve curve = ::Engine::AnimationCurve::Linear(0, 0, 1, 1);
    int maxCount = 4;

    // A switch to the index starts.
    std::function<void(int)> onStartSwitch;
    // The image of the index is fully shown.
    std::function<void(int)> onSwitchComplete;
    std::function<::Engine::Texture2D*(int)> getImageCallback;

    void SetMaxCount(int count);
    // Shows startIndex at once and starts the display timer; the dots are set up again.
    void StartDisplay(int startIndex);
    // Shows startIndex at once, without fades and without telling the dots.
    void SwitchImageManual(int startIndex);
    void SwitchPre();
    void SwitchNext();
    // A texture that arrives late: taken only while index is the one shown.
    void SetTexture(int index, ::Engine::Texture2D* texture);
    ::Engine::RawImage* GetCurrRawImage() const { return _currShowImage.Get(); }
    void ConfirmShouldScroll();
    void KillAllTween();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void PrepareObjects();
    void ShowAt(int index);
    void RestartDisplayTimer();
    void Switch();
    ::Engine::Texture2D* TextureOf(int index) const;
    static void SetAlpha(::Engine::RawImage* image, float alpha);

    ::Engine::Ref<::Engine::RawImage> _currShowImage;
    ::Engine::Ref<::Engine::RawImage> _currHideImage;
    CircleIndexQueue _indexQueue;
    float _haveDisplayTime = 0;
    bool _isOnDisplaying = false;
    bool _shouldScroll = false;
    int _currShowIndex = -1;
    std::shared_ptr<::Platform::Tweener<float>> _showImageTween;
    std::shared_ptr<::Platform::Tweener<float>> _hideImageTween;
};

}  // namespace KTOV_Lumen::Slot
