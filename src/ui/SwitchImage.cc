// SwitchImage: the display timer, the cross-fade and the swap of the two image roles.
#include "kestrel/ui/SwitchImage.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/platform/TweenShortcuts.h"
#include "kestrel/shell/EngineExtension.h"

namespace KTOV_Lumen::Slot
{

// Steps forward and wraps after the last index. With count 3 a fresh walk (-1) gives 0, then 1, 2
// and 0 again; with count 1 it stays at 0.
int SwitchImage::CircleIndexQueue::QueryNext()
{
    if (count <= 0)
    {
        return -1;
    }
    walkIndex = walkIndex + 1 > count - 1 ? 0 : walkIndex + 1;
    return walkIndex;
}

// Steps back and wraps to the end. With count 3, index 0 leads to 2, and so does a fresh walk,
// since -2 is below 0 as well.
int SwitchImage::CircleIndexQueue::QueryPre()
{
    if (count <= 0)
    {
        return -1;
    }
    walkIndex = walkIndex - 1 < 0 ? count - 1 : walkIndex - 1;
    return walkIndex;
}

int SwitchImage::CircleIndexQueue::QueryFrom(int index)
{
    if (index < 0 || index > count - 1)
    {
        return -1;
    }
    walkIndex = index;
    return walkIndex;
}

void SwitchImage::Awake()
{
    if (!spriteImage1)
    {
        ::Engine::Debug::LogWarning("spriteImage1 is invalid !");
    }
    if (!spriteImage2)
    {
        ::Engine::Debug::LogWarning("spriteImage2 is invalid !");
    }
}

// Each enabling restarts the show at index 0 if a count has been set. Without one, only the first
// image is switched on and no timer starts.
void SwitchImage::OnEnable()
{
    if (!_indexQueue.IsEmpty())
    {
        StartDisplay(0);
        return;
    }
    if (spriteImage1)
    {
        spriteImage1->gameObject()->SetActive(true);
    }
    if (spriteImage2)
    {
        spriteImage2->gameObject()->SetActive(false);
    }
}

void SwitchImage::OnDestroy()
{
    KillAllTween();
}

void SwitchImage::SetAlpha(::Engine::RawImage* image, float alpha)
{
    if (image == nullptr)
    {
        ::Engine::Debug::LogWarning("imageComp is invalid !");
        return;
    }
    Common::Utility::EngineExtension::SetAlpha(image, alpha);
}

// Resets the walk to -1 but neither shows an image nor updates _shouldScroll; StartDisplay does
// both. The queue stays empty until this call, whatever maxCount holds.
void SwitchImage::SetMaxCount(int count)
{
    maxCount = count;
    _indexQueue.Reset(count);
    if (navigationPoint)
    {
        navigationPoint->SetMaxPage(maxCount);
    }
}

void SwitchImage::ConfirmShouldScroll()
{
    _shouldScroll = _indexQueue.GetCount() > 1;
}

void SwitchImage::KillAllTween()
{
    // The loop goes over pointers to the two members, so that reset clears the members and not
    // copies of them.
    for (auto* tween : {&_showImageTween, &_hideImageTween})
    {
        if (*tween && (*tween)->IsActive())
        {
            (*tween)->Kill();
        }
        tween->reset();
    }
}

// Returns both images to their starting roles, whichever was visible before: the first opaque, the
// second transparent. The second is active only when there is something to scroll to.
void SwitchImage::PrepareObjects()
{
    if (spriteImage1)
    {
        spriteImage1->gameObject()->SetActive(true);
        // The fade-out hook in Switch disables an image, so it has to be enabled again here.
        spriteImage1->SetEnabled(true);
    }
    if (spriteImage2)
    {
        spriteImage2->gameObject()->SetActive(_shouldScroll);
        spriteImage2->SetEnabled(true);
    }
    _currShowImage = spriteImage1;
    _currHideImage = spriteImage2;
    SetAlpha(_currShowImage.Get(), 1);
    SetAlpha(_currHideImage.Get(), 0);
}

::Engine::Texture2D* SwitchImage::TextureOf(int index) const
{
    return getImageCallback && index >= 0 ? getImageCallback(index) : nullptr;
}

// An index outside the range makes _currShowIndex -1 and clears the shown texture, as TextureOf
// answers null for it.
void SwitchImage::ShowAt(int index)
{
    _currShowIndex = _indexQueue.QueryFrom(index);
    if (::Engine::RawImage* shown = _currShowImage.Get())
    {
        shown->SetTexture(TextureOf(_currShowIndex));
        shown->SetEnabled(true);
    }
}

void SwitchImage::RestartDisplayTimer()
{
    _haveDisplayTime = 0;
    _isOnDisplaying = true;
}

void SwitchImage::StartDisplay(int startIndex)
{
    // Must come before PrepareObjects, which reads _shouldScroll.
    ConfirmShouldScroll();
    PrepareObjects();
    KillAllTween();
    if (navigationPoint)
    {
        navigationPoint->SetMaxPage(maxCount);
        navigationPoint->SetPage(startIndex);
    }
    ShowAt(startIndex);
    RestartDisplayTimer();
}

void SwitchImage::SwitchImageManual(int startIndex)
{
    if (_indexQueue.IsEmpty())
    {
        return;
    }
    // Stops running fades first, so that they can't go on changing the alphas PrepareObjects sets.
    KillAllTween();
    PrepareObjects();
    ShowAt(startIndex);
    RestartDisplayTimer();
}

// QueryPre has already moved the walk; ShowAt then sets it to the same index. An empty queue gives
// -1, and SwitchImageManual returns without using it.
void SwitchImage::SwitchPre()
{
    SwitchImageManual(_indexQueue.QueryPre());
}

void SwitchImage::SwitchNext()
{
    SwitchImageManual(_indexQueue.QueryNext());
}

void SwitchImage::SetTexture(int index, ::Engine::Texture2D* texture)
{
    if (index == _currShowIndex && _currShowImage)
    {
        _currShowImage->SetTexture(texture);
    }
}

void SwitchImage::Update()
{
    if (!_shouldScroll || !_isOnDisplaying)
    {
        return;
    }
    _haveDisplayTime += ::Engine::Time::deltaTime();
    if (_haveDisplayTime >= displayDuration)
    {
        // The timer rests during the cross-fade and is restarted when the appear fade completes.
        // With the defaults a switch therefore starts about every 3.6 seconds: 3 of display plus
        // 0.6 of fade.
        _isOnDisplaying = false;
        Switch();
    }
}

void SwitchImage::Switch()
{
    ::Engine::RawImage* leaving = _currShowImage.Get();
    ::Engine::RawImage* coming = _currHideImage.Get();
    if (leaving == nullptr || coming == nullptr)
    {
        return;
    }
    const int index = _indexQueue.QueryNext();
    _currShowIndex = index;
    coming->SetTexture(TextureOf(index));
    if (onStartSwitch)
    {
        onStartSwitch(index);
    }
    // The hooks outlive neither image, but may outlive this component.
    ::Engine::Ref<SwitchImage> self(this);
    ::Engine::Ref<::Engine::RawImage> leavingRef(leaving);
    _hideImageTween = ::Platform::TweenShortcuts::DOFade(*leaving, 0, disappearDuration);
    _hideImageTween->SetEase(curve);
    _hideImageTween->OnComplete(
        [leavingRef]
        {
            if (leavingRef)
            {
                leavingRef->SetEnabled(false);
            }
        });
    // This image was disabled if it faded out in an earlier switch.
    coming->SetEnabled(true);
    _showImageTween = ::Platform::TweenShortcuts::DOFade(*coming, 1, appearDuration);
    _showImageTween->SetEase(curve);
    _showImageTween->OnComplete(
        [self, index]
        {
            if (!self)
            {
                return;
            }
            if (self->onSwitchComplete)
            {
                self->onSwitchComplete(index);
            }
            // Tested again because onSwitchComplete may have destroyed the component.
            if (self)
            {
                self->RestartDisplayTimer();
            }
        });
    // The roles change as soon as the fades start, not when they end, so GetCurrRawImage and a
    // late SetTexture already reach the incoming image.
    _currShowImage = coming;
    _currHideImage = leaving;
    if (navigationPoint)
    {
        navigationPoint->SetPage(index);
    }
}

}  // namespace KTOV_Lumen::Slot
