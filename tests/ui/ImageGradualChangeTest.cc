// The texture cross-fade under the test clock, its material's lifetime, and a change driven from
// Lua through a real VM.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/ui/ImageGradualChange.h"
#include "ui/UiLuaTest.h"

namespace
{

using Engine::GameObject;
using KTOV_Lumen::Slot::ImageGradualChange;

class ImageGradualChangeTest : public UiTesting::UiLuaTest
{
protected:
    void SetUp() override
    {
        UiLuaTest::SetUp();
        from = Engine::Object::Adopt(std::make_unique<Engine::Texture2D>(2, 2, "from"));
        to = Engine::Object::Adopt(std::make_unique<Engine::Texture2D>(2, 2, "to"));
        GameObject* go = GameObject::Create("Banner");
        image = go->AddComponent<Engine::RawImage>();
        image->SetTexture(from);
        change = go->AddComponent<ImageGradualChange>();
    }

    float Mix() const { return change->material->GetFloat("_MixValue"); }

    Engine::Texture2D* from = nullptr;
    Engine::Texture2D* to = nullptr;
    Engine::RawImage* image = nullptr;
    ImageGradualChange* change = nullptr;
};

TEST_F(ImageGradualChangeTest, FadesAlongTheCurveAndSwapsOnceAtTheEnd)
{
    int completions = 0;
    change->curve = Engine::AnimationCurve::Linear(0, 0, 1, 0.25f);
    change->OnChangeComplete = [&] { ++completions; };
    change->DoGradualChange(to);

    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(Mix(), 0.125f);
    EXPECT_EQ(image->texture(), from);
    EXPECT_EQ(completions, 0);

    Frames(2, 0.25f);  // reaches 1 s
    EXPECT_EQ(image->texture(), to);
    EXPECT_EQ(Mix(), 0);
    EXPECT_FALSE(change->isChanging);
    EXPECT_EQ(completions, 1);

    Frames(3, 0.25f);
    change->SetComplete();  // nothing runs any more
    EXPECT_EQ(completions, 1);
}

TEST_F(ImageGradualChangeTest, ClearStopsWithoutSwapOrCallback)
{
    int completions = 0;
    change->OnChangeComplete = [&] { ++completions; };
    change->duration = 0.5f;
    change->DoGradualChange(to);
    Frames(1, 0.25f);
    change->Clear();
    Frames(4, 0.25f);
    EXPECT_EQ(image->texture(), from);
    EXPECT_EQ(Mix(), 0);
    EXPECT_EQ(completions, 0);

    // A change without a texture keeps the target set before; a zero duration ends at once.
    change->duration = 0;
    change->DoGradualChange(nullptr);
    Frames(1, 0.25f);
    EXPECT_EQ(image->texture(), to);
    EXPECT_EQ(completions, 1);
}

TEST_F(ImageGradualChangeTest, DestroysOnlyTheMaterialItMade)
{
    // On the default material the image gets one of its own, from the cross-fade shader.
    Engine::Material* own = change->material.Get();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->shaderName(), "Custom/UI/ImageGradualChange");
    EXPECT_EQ(image->material(), own);
    Engine::Ref<Engine::Material> ownRef = own;
    Engine::Object::Destroy(change);
    Frames(1);
    EXPECT_FALSE(ownRef);

    // A material set on the image is used as it is and outlives the component.
    GameObject* go = GameObject::Create("Other");
    auto* other = go->AddComponent<Engine::RawImage>();
    Engine::Material* shared =
        Engine::Object::Adopt(std::make_unique<Engine::Material>("Custom/UI/ImageGradualChange"));
    other->SetMaterial(shared);
    auto* second = go->AddComponent<ImageGradualChange>();
    EXPECT_EQ(second->material.Get(), shared);
    Engine::Ref<Engine::Material> sharedRef = shared;
    Engine::Object::Destroy(go);
    Frames(1);
    EXPECT_TRUE(sharedRef);
}

TEST_F(ImageGradualChangeTest, LuaStartsAChangeAndHearsItsEnd)
{
    env.SetGlobal("change", change);
    env.SetGlobal("target", to);
    env.DoString(R"(
        heard = {}
        change.duration = 0.5
        change.OnChangeComplete = function() heard[#heard + 1] = 'done' end
        change:DoGradualChange(target)
    )");
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(Mix(), 0.5f);
    Frames(2, 0.25f);
    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "done");
    EXPECT_EQ(image->texture(), to);
}

}  // namespace
