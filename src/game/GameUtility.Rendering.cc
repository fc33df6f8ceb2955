// GameUtility, rendering half: hierarchy walks, textures through render targets, PNG files in the
// app's data folder, light maps, timelines, geometry and the bloom settings.
#include "kestrel/game/GameUtility.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/math/ColorUtility.h"
#include "kestrel/engine/math/Plane.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/LayerMask.h"
#include "kestrel/engine/physics/Physics.h"
#include "kestrel/engine/playables/PlayableDirector.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/rendering/Graphics.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/LightmapSettings.h"
#include "kestrel/engine/rendering/RenderTexture.h"
#include "kestrel/engine/rendering/Renderer.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/TextGenerator.h"
#include "kestrel/engine/web/TextureWebRequest.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/platform/Bloom.h"
#include "kestrel/platform/TimelineAsset.h"
#include "kestrel/shell/LuaManager.h"

namespace fs = std::filesystem;
namespace Core = VEX::Kestrel::Core;
using ::Engine::Debug;

namespace
{

// Static helpers that act on the scene hierarchy, materials, textures, timelines and rect
// geometry. The functions keep no state of their own between calls except one shared PNG writer;
// what they change lives in the engine objects passed in or in engine-wide settings. Saving a
// texture runs in a fixed order: the name is resolved and confined, the texture is checked, an
// optional readable copy is made, and the PNG is written. Work on a temporary render target saves
// the active target, switches, reads back, restores and then releases. Loading a texture is the
// one path that goes on after its call returns, in a coroutine hosted by LuaManager.
constexpr size_t kBloomFieldCount = 13;
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// What a script names under root: a plain relative name whose resolved place (links followed,
// the last one too) stays under root. Checked before any file is touched.
fs::path UnderFolder(const fs::path& root, const std::string& fileName, const char* paramName)
{
    // The text is judged first, so a rejected name never reaches the file system.
    if (!Core::SafePath::IsRelative(fileName))
    {
        throw Core::ArgumentException("The file name '" + fileName + "' is not a plain relative name.",
                                      paramName);
    }
    std::error_code ec;
    // Root is resolved through its own links as well; otherwise a linked root would never compare
    // as a parent of the resolved file.
    const fs::path folder = fs::weakly_canonical(fs::absolute(root), ec);
    // An error leaves an empty path and a set ec, which skips the loop below and ends in the
    // throw.
    fs::path resolved = ec ? fs::path() : fs::weakly_canonical(folder / fileName, ec);
    // weakly_canonical leaves a link to a missing file as it is; follow it by hand.
    const auto isLink = [](const fs::path& p)
    {
        // A separate error code, so that asking about a missing file neither throws nor overwrites
        // the outer ec.
        std::error_code missing;
        return fs::symlink_status(p, missing).type() == fs::file_type::symlink;
    };
    // A link chain that loops would never end by itself; the hop limit stops it, and the result,
    // still a link, is refused below.
    for (int hops = 0; !ec && hops < kMaxLinkHops && isLink(resolved); ++hops)
    {
        // A relative target counts from the link's own folder, and an absolute one replaces the
        // whole path. With folder /data/app, a link shots/a.png to ../../x resolves to /data/x and
        // is refused.
        const fs::path target = fs::read_symlink(resolved, ec);
        resolved = ec ? fs::path() : fs::weakly_canonical(resolved.parent_path() / target, ec);
    }
    // Tested on the final resolved path, after the links. The folder itself is refused too, since
    // a file name has to name something inside it.
    if (ec || isLink(resolved) || !Core::SafePath::IsAtOrBelow(resolved, folder) || resolved == folder)
    {
        throw Core::ArgumentException("The file name '" + fileName + "' leaves its folder.", paramName);
    }
    return resolved;
}

// The usual entry for names from scripts: it returns the resolved path, or throws
// ArgumentException naming the parameter fileName.
fs::path DataFile(const std::string& fileName)
{
    return UnderFolder(::Engine::Application::persistentDataPath(), fileName, "fileName");
}

void WritePng(const ::Engine::Texture2D& texture, const fs::path& target)
{
    // Screenshots and saved textures are the player's; the folder must already exist.
    static const Core::AtomicFileWriter writer(Core::FileSyncPolicy::Durable);
    // The PNG is encoded as an argument, before WriteReplacing starts, so a failing encode leaves
    // an existing file as it was.
    Core::Files::WriteReplacing(target, ::Engine::ImageConversion::EncodeToPNG(texture), writer);
}

// Returns the pointer it was given, so the check can sit inside an expression; what completes the
// message, as in "The camera is missing."
template <class T>
T* Required(T* object, const char* what)
{
    if (object == nullptr)
    {
        throw Core::NullReferenceException(std::string("The ") + what + " is missing.");
    }
    return object;
}

// The texture's pixels made readable: the source drawn into a temporary target and read back.
std::unique_ptr<::Engine::Texture2D> ReadableCopy(const ::Engine::Texture2D& source)
{
    using ::Engine::RenderTexture;
    RenderTexture* target = RenderTexture::GetTemporary(source.width(), source.height(), 0,
                                                        ::Engine::RenderTextureFormat::Default,
                                                        ::Engine::RenderTextureReadWrite::Linear);
    ::Engine::Graphics::Blit(&source, target);
    // ReadPixels takes no target argument and works from the active one, so the caller's active
    // target is remembered here and put back afterwards.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(target);
    // Owned by the returned pointer. SaveTextureToFile lets it go after writing, while DeCompress
    // hands it to the engine.
    auto copy = std::make_unique<::Engine::Texture2D>(source.width(), source.height());
    copy->ReadPixels(0, 0, source.width(), source.height(), 0, 0);
    copy->Apply();
    // Restored before the release, so the temporary target is not still active when it goes back.
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return copy;
}

// The result is a view into the caller's characters, valid only as long as they are. Text made
// only of blanks gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The whole field as a number, "." the decimal separator; a leading "+" is allowed.
template <class N>
N ParseField(std::string_view field)
{
    std::string_view text = Trimmed(field);
    // from_chars does not accept a leading plus, so one is dropped: "+0.5" parses as 0.5. In "+-5"
    // the plus stays and the field is refused, as is a lone "+".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
    {
        text.remove_prefix(1);
    }
    N value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early counts as failure too: for a whole number, "2.5" is read up to the point, so
    // end falls short and the field is refused. A value out of range sets ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    {
        throw Core::FormatException("The bloom field '" + std::string(field) + "' is not a " +
                                    (std::is_integral_v<N> ? "whole number." : "number."));
    }
    return value;
}

// Empty fields are kept, so positions stay fixed: "a;;b" gives three fields, "" gives one empty
// field, and a trailing ";" adds an empty one. The views point into text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true)
    {
        const size_t at = text.find(';', start);
        fields.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
        {
            return fields;
        }
        start = at + 1;
    }
}

}  // namespace

// ---- Scene hierarchy and rendering ----

::Engine::Transform* GameUtility::FindTransInChildren(::Engine::Transform* parent, const std::string& name)
{
    // A childless parent is refused even when its own name matches, whereas a parent with children
    // is itself searched: "A" alone gives null for "A", but with one child it gives itself.
    if (parent == nullptr || parent->childCount() == 0)
    {
        return nullptr;
    }
    for (::Engine::Transform* t : parent->gameObject()->GetComponentsInChildren<::Engine::Transform>(true))
    {
        if (t->gameObject()->name() == name)
        {
            return t;
        }
    }
    return nullptr;
}

void GameUtility::SetLayerRecursively(::Engine::GameObject* obj, int layer)
{
    if (obj == nullptr)
    {
        return;
    }
    // The object comes before its children, so an invalid layer throws at the top before anything
    // below is changed.
    obj->SetLayer(layer);
    ::Engine::Transform* t = obj->transform();
    // Recursion goes one call deeper for each level of the hierarchy.
    for (int i = 0; i < t->childCount(); ++i)
    {
        SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
    }
}

void GameUtility::SetLayerRecursivelyWithName(::Engine::GameObject* obj, const std::string& layerName)
{
    SetLayerRecursively(obj, ::Engine::LayerMask::NameToLayer(layerName));
}

// Unlike the layer setters, a missing object throws here. Inactive children are included, and
// empty material slots are skipped.
void GameUtility::ChangeParticleColor(::Engine::GameObject* obj, ::Engine::Color color)
{
    for (::Engine::Renderer* renderer :
         Required(obj, "object")->GetComponentsInChildren<::Engine::Renderer>(true))
    {
        for (::Engine::Material* material : renderer->materials())
        {
            if (material != nullptr)
            {
                material->SetColor("_TintColor", color);
            }
        }
    }
}

// Turns no renderer on or off: value goes unchanged into the materials' depth-write property, for
// inactive children too.
void GameUtility::SetShaderVisiable(::Engine::GameObject* obj, int value)
{
    for (::Engine::Renderer* renderer :
         Required(obj, "object")->GetComponentsInChildren<::Engine::Renderer>(true))
    {
        for (::Engine::Material* material : renderer->materials())
        {
            if (material != nullptr)
            {
                material->SetInt("_ZWrite", value);
            }
        }
    }
}

// The new list is exactly as long as lm. With two current entries, three textures give two reused
// entries and an empty third, while one texture shortens the list to one.
void GameUtility::UpdateLightMapData(const std::vector<::Engine::Texture2D*>& lm)
{
    const auto& current = ::Engine::LightmapSettings::lightmaps();
    std::vector<std::shared_ptr<::Engine::LightmapData>> next(lm.size());
    for (size_t i = 0; i < lm.size() && i < current.size(); ++i)
    {
        // The entry is shared rather than copied, so its other maps are kept and the colour map
        // changes in the existing object. An entry that is already empty stays empty.
        next[i] = current[i];
        if (next[i])
        {
            next[i]->SetLightmapColor(lm[i]);
        }
    }
    ::Engine::LightmapSettings::SetLightmaps(std::move(next));
}

void GameUtility::SetTransformPhysicMaterial(::Engine::BoxCollider* collider, float friction)
{
    ::Engine::PhysicMaterial* material = Required(collider, "collider")->material();
    // Moving and resting friction get the same value, passed on without a range check.
    material->dynamicFriction = friction;
    material->staticFriction = friction;
}

::Engine::RaycastHit GameUtility::LuaCallHostRaycast(::Engine::Vector3 origin, ::Engine::Vector3 direction)
{
    ::Engine::RaycastHit hit;
    if (!::Engine::Physics::Raycast(origin, direction, hit))
    {
        // A fresh record, so whatever the failed cast may have left in hit does not reach Lua.
        return {};
    }
    return hit;
}

// Fields: blur spread, intensity, threshold, threshold colour (r, g, b, a), blur iterations,
// blend colour (r, g, b, a), blend intensity (a whole number).
void GameUtility::SetBloomParam(const std::string& bloomParam)
{
    ::Engine::Camera* camera = ::Engine::Camera::main();
    // Without a main camera, or without the effect on it, the call ends silently, before the field
    // count is looked at.
    if (camera == nullptr)
    {
        return;
    }
    // The views point into bloomParam, which lives until the call returns.
    const std::vector<std::string_view> fields = SplitFields(bloomParam);
    auto* bloom = camera->gameObject()->GetComponent<Platform::Bloom>();
    if (bloom == nullptr)
    {
        return;
    }
    // Only too few fields are refused. Fields after the thirteenth are ignored, so a trailing ";"
    // does no harm.
    if (fields.size() < kBloomFieldCount)
    {
        Debug::LogError("SetBloomParam: " + std::to_string(fields.size()) + " fields given, " +
                        std::to_string(kBloomFieldCount) + " needed; nothing applied.");
        return;
    }
    // Parsed whole first, so a bad field leaves the effect as it was.
    const auto f = [&](size_t i) { return ParseField<float>(fields[i]); };
    // A local holder only; it is never attached to the camera.
    Platform::Bloom parsed;
    parsed.blurSpread = f(0);
    parsed.intensity = f(1);
    parsed.threshold = f(2);
    parsed.thresholdColor = {f(3), f(4), f(5), f(6)};
    // Parsed as an int, so "3" is accepted and "3.5" throws.
    parsed.blurIterations = ParseField<int>(fields[7]);
    parsed.blendColor = {f(8), f(9), f(10), f(11)};
    // Whole in the text but stored as a float: "2" becomes 2.0, and "2.5" throws.
    parsed.blendIntensity = static_cast<float>(ParseField<int>(fields[12]));
    // From here nothing can fail to parse. Field by field, so other members of the live component
    // keep their values.
    bloom->blurSpread = parsed.blurSpread;
    bloom->intensity = parsed.intensity;
    bloom->threshold = parsed.threshold;
    bloom->thresholdColor = parsed.thresholdColor;
    bloom->blurIterations = parsed.blurIterations;
    bloom->blendColor = parsed.blendColor;
    bloom->blendIntensity = parsed.blendIntensity;
}

float GameUtility::CalculateLengthOfText(::Engine::Text* text, const std::string& message)
{
    // Later lines use text directly, relying on this check having thrown for null.
    Required(text, "text")->SetText(message);
    const float pixelsPerUnit = text->pixelsPerUnit();
    // The width is measured at the scaled size and divided back into units: 300 at 2 pixels per
    // unit gives 150. The text is read back from the component, so what it holds is what gets
    // measured.
    return ::Engine::TextGenerator::GetPreferredWidth(text->text(), text->fontSize(), pixelsPerUnit) /
           pixelsPerUnit;
}

::Engine::Color GameUtility::ParseColor(const std::string& htmlString)
{
    ::Engine::Color color;
    if (!::Engine::ColorUtility::TryParseHtmlString(htmlString, color))
    {
        Debug::LogError("解析颜色值失败 " + htmlString);
        // A new colour rather than the local one, so a failed parse cannot pass on partly written
        // channels.
        return ::Engine::Color{};
    }
    return color;
}

// ---- Textures and files ----

::Engine::Sprite* GameUtility::TextureCovertSprite(::Engine::Object* asset)
{
    // Checked before the casts: a cast of null also gives null, and the error message below would
    // then read the name of a missing object.
    Required(asset, "asset");
    if (auto* sprite = dynamic_cast<::Engine::Sprite*>(asset))
    {
        return sprite;
    }
    auto* texture = dynamic_cast<::Engine::Texture2D*>(asset);
    if (texture == nullptr)
    {
        throw Core::InvalidCastException("The asset '" + asset->name() +
                                         "' is neither a sprite nor a texture.");
    }
    // A 256 x 128 texture gives the rectangle (0, 0, 256, 128).
    const ::Engine::Rect whole{0, 0, static_cast<float>(texture->width()),
                               static_cast<float>(texture->height())};
    // Each call with a texture makes another sprite and hands it to the engine, so repeated
    // callers should keep the result.
    return ::Engine::Object::Adopt(
        std::make_unique<::Engine::Sprite>(texture, whole, ::Engine::Vector2{0, 0}));
}

bool GameUtility::IsExsitLocalFile(const std::string& fileName, const std::string& rootPath)
{
    // Only a root given by the caller needs confining; the empty default is the data folder
    // itself.
    const fs::path root = rootPath.empty() ? fs::path(::Engine::Application::persistentDataPath())
                                           : AppFiles::Confined(rootPath, "rootPath");
    // A name that leaves the root throws; false is only for a name that is allowed but has no
    // file.
    return Files::IsFile(UnderFolder(root, fileName, "fileName"));
}

void GameUtility::LoadLocalTextureToRawImage(const std::string& fileName, ::Engine::RawImage* img,
                                             bool isNativeSize)
{
    // Called for its check alone: a bad name throws here, in the caller, instead of failing later
    // inside the coroutine.
    DataFile(fileName);
    const std::string url = "file://" + ::Engine::Application::persistentDataPath() + "/" + fileName;
    // The image goes in as a Ref because it may be destroyed while the request runs; the coroutine
    // tests it again before use.
    LuaManager::Instance()->StartCoroutine(
        SetLocalTexture(url, ::Engine::Ref<::Engine::RawImage>(img), isNativeSize));
}

::Engine::Coroutine GameUtility::SetLocalTexture(std::string path, ::Engine::Ref<::Engine::RawImage> img,
                                                 bool isNativeSize)
{
    if (!img)
    {
        co_return;
    }
    ::Engine::TextureWebRequest request(path);
    request.SendWebRequest();
    // The lambda may hold request by reference because request lives in the coroutine's frame
    // across the wait. The path is taken by value for the same reason.
    co_await ::Engine::WaitUntil{[&request] { return request.isDone(); }};
    if (request.result() != ::Engine::WebRequest::Result::Success)
    {
        // A failed load is only logged, and the image keeps its present texture.
        Debug::LogError("LoadTextureFile: " + request.error());
        co_return;
    }
    // Looked up again after the wait, since the image tested at the start may be gone by now.
    if (::Engine::RawImage* image = img.Get())
    {
        // The texture goes first because the native size is taken from it.
        image->SetTexture(request.texture());
        if (isNativeSize)
        {
            image->SetNativeSize();
        }
    }
}

void GameUtility::SaveTextureToLocalFile(::Engine::Texture2D* texture, const std::string& fileName)
{
    // The name is resolved before the texture is tested, so with both wrong the caller hears about
    // the name.
    const fs::path target = DataFile(fileName);
    WritePng(*Required(texture, "texture"), target);
}

void GameUtility::SaveTextureToFile(::Engine::Object* asset, const std::string& fileName)
{
    const fs::path target = DataFile(fileName);
    auto* texture = dynamic_cast<::Engine::Texture2D*>(Required(asset, "asset"));
    if (texture == nullptr)
    {
        throw Core::InvalidCastException("The asset '" + asset->name() + "' is not a texture.");
    }
    // The temporary copy lives until the end of this statement, long enough for the PNG to be
    // written, and is then destroyed.
    WritePng(*ReadableCopy(*texture), target);
}

::Engine::Texture2D* GameUtility::DeCompress(::Engine::Texture2D* source)
{
    // Each call makes a new texture owned by the engine, so a caller that repeats this should
    // destroy the ones it is done with.
    return ::Engine::Object::Adopt(ReadableCopy(*Required(source, "source")));
}

::Engine::Texture2D* GameUtility::CreateScreenShot(::Engine::Camera* camera, int width, int height,
                                                   int offset, int DefRTWidth, int DefRTHeight)
{
    using ::Engine::RenderTexture;
    Required(camera, "camera");
    const auto check = [](bool ok, const char* param, const std::string& message)
    {
        if (!ok)
        {
            throw Core::ArgumentOutOfRangeException(param, message);
        }
    };
    // The target's size is checked first because the limits on width and height below are taken
    // from it.
    check(DefRTWidth >= 1 && DefRTWidth <= ::Engine::Texture2D::kMaxSize, "DefRTWidth",
          "The render target's width must be 1 to " + std::to_string(::Engine::Texture2D::kMaxSize) + ".");
    check(DefRTHeight >= 1 && DefRTHeight <= ::Engine::Texture2D::kMaxSize, "DefRTHeight",
          "The render target's height must be 1 to " + std::to_string(::Engine::Texture2D::kMaxSize) + ".");
    check(width >= 1 && width <= DefRTWidth, "width", "Must be 1 to the render target's width.");
    check(height >= 1 && height <= DefRTHeight, "height", "Must be 1 to the render target's height.");
    // Keeps the edge blocks inside the shot: height - offset and width - offset cannot go below
    // zero. Zero or a negative offset passes and means no frame.
    check(offset <= width && offset <= height, "offset", "Must not exceed the shot's width or height.");

    // RGB565 has no alpha, so the transparent frame cannot come from the render; it is written
    // into the shot afterwards.
    RenderTexture* target =
        RenderTexture::GetTemporary(DefRTWidth, DefRTHeight, 24, ::Engine::RenderTextureFormat::RGB565,
                                    ::Engine::RenderTextureReadWrite::Linear);
    target->DiscardContents();
    camera->SetTargetTexture(target);
    camera->Render();
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(target);
    // The block read is centred: a 1000 x 500 shot from a 1280 x 721 target starts at (140, 110),
    // and the odd row is left over on the far side.
    auto shot = std::make_unique<::Engine::Texture2D>(width, height);
    // Halves truncated towards zero; both are non-negative here.
    shot->ReadPixels((DefRTWidth - width) / 2, (DefRTHeight - height) / 2, width, height, 0, 0);
    if (offset > 0)
    {
        CreateTransparentPixelArea(*shot, width, height, offset);
    }
    // Applied once, after both the read and the frame, so one call covers both changes.
    shot->Apply();
    // The camera and the active slot both let go of the target before it is released.
    camera->SetTargetTexture(nullptr);
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return ::Engine::Object::Adopt(std::move(shot));
}

// For a 100 x 60 shot and offset 10, the strips cover x 0 to 9, y 0 to 9, y 50 to 59 and x 90 to
// 99, leaving 80 x 40 in the middle. The corners are written twice with the same value.
void GameUtility::CreateTransparentPixelArea(::Engine::Texture2D& texture, int width, int height, int offset)
{
    CreateTransparentPixelAreaLogic(texture, 0, 0, offset, height);               // left
    CreateTransparentPixelAreaLogic(texture, 0, 0, width, offset);                // bottom
    CreateTransparentPixelAreaLogic(texture, 0, height - offset, width, offset);  // top
    CreateTransparentPixelAreaLogic(texture, width - offset, 0, offset, height);  // right
}

// The block must lie inside the texture, which CreateScreenShot's checks ensure. Applying the
// change is left to the caller.
void GameUtility::CreateTransparentPixelAreaLogic(::Engine::Texture2D& texture, int x, int y, int blockWidth,
                                                  int blockHeight)
{
    texture.SetPixelsBlock(x, y, blockWidth, blockHeight, ::Engine::Color32{0, 0, 0, 0});
}

// ---- Timelines ----

Platform::TimelineAsset* GameUtility::ConverseToTimeLineAsset(::Engine::PlayableDirector* director)
{
    ::Engine::PlayableAsset* asset = Required(director, "director")->playableAsset();
    // Tested before the cast, so that a director without an asset gives null and only an asset of
    // another kind throws.
    if (asset == nullptr)
    {
        return nullptr;
    }
    auto* timeline = dynamic_cast<Platform::TimelineAsset*>(asset);
    if (timeline == nullptr)
    {
        throw Core::InvalidCastException("The director's asset '" + asset->name() + "' is not a timeline.");
    }
    (void)timeline->GetRootTracks();
    return timeline;
}

bool GameUtility::ISAudioTrackType(Platform::TrackAsset* track)
{
    // A null track gives false, and a class derived from AudioTrack counts as one.
    return dynamic_cast<Platform::AudioTrack*>(track) != nullptr;
}

void GameUtility::PlayTimelineToEnd(::Engine::PlayableDirector* director)
{
    if (director == nullptr)
    {
        return;
    }
    // Rebuilt first, so both evaluations run on a fresh graph: one plain, then one given the full
    // duration. Stop comes last, once the end state has been applied.
    director->RebuildGraph();
    director->playableGraph().Evaluate();
    director->playableGraph().Evaluate(static_cast<float>(director->duration()));
    director->Stop();
}

void GameUtility::SetTimeLineSpeed(::Engine::PlayableDirector* director, double speed)
{
    ::Engine::PlayableGraph& graph = Required(director, "director")->playableGraph();
    // Without a valid graph the speed is dropped, not remembered, so it has to be set once the
    // graph exists.
    if (graph.IsValid())
    {
        graph.GetRootPlayable(0).speed = speed;
    }
}

// ---- Geometry ----

::Engine::Vector3 GameUtility::RotateRound(::Engine::Vector3 position, ::Engine::Vector3 center, float angle)
{
    // Takes the offset from the center, turns it about the vertical axis and adds the center back,
    // so height is kept. Turning (2, 0, 0) by 180 about (1, 0, 0) gives the origin.
    return center + ::Engine::Quaternion::AngleAxis(angle, ::Engine::Vector3::up()) * (position - center);
}

::Engine::Vector3 GameUtility::RotatePointAroundPivot(::Engine::Vector3 point, ::Engine::Vector3 pivot,
                                                      ::Engine::Vector3 euler)
{
    // As RotateRound, but about three axes. A point on the pivot stays where it is.
    return pivot + ::Engine::Quaternion::Euler(euler) * (point - pivot);
}

::Engine::Quaternion GameUtility::FromToRotation(::Engine::Vector3 from, ::Engine::Vector3 to)
{
    // The arguments are points, not directions, and their order matters: from (0, 0, 5) with to at
    // the origin looks along +Z, and swapping them looks the opposite way.
    return ::Engine::Quaternion::LookRotation(from - to, ::Engine::Vector3::up());
}

::Engine::Vector3 GameUtility::CalWorldPositionToLocalRect(::Engine::RectTransform* rect,
                                                           ::Engine::Camera* uiCamera,
                                                           ::Engine::Vector3 worldPosition)
{
    Required(rect, "rect");
    // Without a camera (an overlay canvas) screen and world points are the same, and the ray runs
    // forward from just in front of the screen.
    const ::Engine::Vector3 screen = uiCamera ? uiCamera->WorldToScreenPoint(worldPosition) : worldPosition;
    // With a camera, the world point becomes a screen point and then a ray, so the result is where
    // the point appears over the rect, not its nearest place on it.
    const ::Engine::Ray ray = uiCamera
                                  ? uiCamera->ScreenPointToRay({screen.x, screen.y, 0})
                                  : ::Engine::Ray({screen.x, screen.y, -100}, ::Engine::Vector3::forward());
    // The plane lies in the rect's own surface, passing through its position and facing along its
    // back direction.
    const ::Engine::Plane plane(rect->rotation() * ::Engine::Vector3::back(), rect->position());
    float enter = 0;
    if (!plane.Raycast(ray, enter))
    {
        // A hit exactly on the rect's position also gives zero, so callers cannot tell the two
        // apart.
        return ::Engine::Vector3{};
    }
    const ::Engine::Vector3 local = rect->InverseTransformPoint(ray.GetPoint(enter));
    // The hit lies in the rect's plane, so local z is zero but for rounding; it is set to exactly
    // zero.
    return {local.x, local.y, 0};
}
