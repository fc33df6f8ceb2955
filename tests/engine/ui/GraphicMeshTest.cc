// A UI graphic's mesh rebuild: dirty graphics rebuilt at the canvases' render call, mesh effects
// in component order, the vertex limit, and the text's glyph quads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/BaseMeshEffect.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/VertexHelper.h"
#include "support/EngineTest.h"

namespace
{

using Engine::GameObject;
using Engine::UIVertex;
using Engine::VertexHelper;

// Moves every vertex right by `add` after scaling x by `scale`; `extra` more vertices on top.
class Nudge : public Engine::BaseMeshEffect
{
public:
    float scale = 1;
    float add = 0;
    int extra = 0;

    void ModifyMesh(VertexHelper& vh) override
    {
        if (!IsActive())
        {
            return;
        }
        for (int i = 0; i < vh.currentVertCount(); ++i)
        {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.position.x = v.position.x * scale + add;
            vh.SetUIVertex(v, i);
        }
        for (int i = 0; i < extra; ++i)
        {
            vh.AddVert(UIVertex{});
        }
    }
};

using GraphicMeshTest = EngineTesting::EngineTest;

std::vector<float> Xs(const std::vector<UIVertex>& mesh)
{
    std::vector<float> xs;
    for (const UIVertex& v : mesh)
    {
        xs.push_back(v.position.x);
    }
    return xs;
}

TEST_F(GraphicMeshTest, DirtyTextRebuildsAtTheRenderCallThroughItsEffectsInOrder)
{
    GameObject* go = GameObject::Create("Label");
    go->AddComponent<Engine::RectTransform>()->SetSizeDelta({100, 40});
    auto* text = go->AddComponent<Engine::Text>();
    text->SetFontSize(20);
    text->SetText("a\nb");
    Frames(1);

    // Upper left in a 100 x 40 rect centred on 0: glyph 'a', the line feed, glyph 'b' a line lower.
    ASSERT_EQ(text->meshVertices().size(), 12u);
    EXPECT_EQ(Xs(text->meshVertices()),
              (std::vector<float>{-50, -40, -40, -50, -40, -40, -40, -40, -50, -40, -40, -50}));
    EXPECT_EQ(text->meshVertices()[0].position.y, 20);
    EXPECT_EQ(text->meshVertices()[10].position.y, -20);
    EXPECT_EQ(text->meshIndices(),
              (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8}));

    auto* doubler = go->AddComponent<Nudge>();
    doubler->scale = 2;
    auto* shifter = go->AddComponent<Nudge>();
    shifter->add = 1;
    text->SetText("a");
    Frames(1);
    EXPECT_EQ(Xs(text->meshVertices()), (std::vector<float>{-99, -79, -79, -99}));

    // A disabled effect leaves the mesh to the others; nothing changes without a dirty mark.
    doubler->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Xs(text->meshVertices()), (std::vector<float>{-49, -39, -39, -49}));
    shifter->add = 5;
    Frames(1);
    EXPECT_EQ(Xs(text->meshVertices()), (std::vector<float>{-49, -39, -39, -49}));
}

// An effect that marks its graphic dirty again while the mesh is built (as a text effect whose
// input changed does): the new mark is kept, and the next render call rebuilds once more.
class Remark : public Engine::BaseMeshEffect
{
public:
    int calls = 0;
    int remarks = 0;

    void ModifyMesh(VertexHelper&) override
    {
        ++calls;
        if (remarks > 0)
        {
            --remarks;
            GetComponent<Engine::Graphic>()->SetVerticesDirty();
        }
    }
};

TEST_F(GraphicMeshTest, AMarkMadeDuringARebuildIsKeptForTheNextRenderCall)
{
    GameObject* go = GameObject::Create("Label");
    go->AddComponent<Engine::RectTransform>()->SetSizeDelta({100, 40});
    auto* text = go->AddComponent<Engine::Text>();
    auto* effect = go->AddComponent<Remark>();
    text->SetText("a");
    Frames(1);
    const int first = effect->calls;
    ASSERT_GE(first, 1);
    effect->remarks = 1;
    text->SetText("b");
    Frames(1);
    EXPECT_EQ(effect->calls, first + 1);
    Frames(1);
    EXPECT_EQ(effect->calls, first + 2);  // the mark made during the rebuild
    Frames(1);
    EXPECT_EQ(effect->calls, first + 2);  // and nothing more
}

TEST_F(GraphicMeshTest, ARebuildLeavesAnObjectWithoutARectTransformItsTransform)
{
    // Whoever holds the transform keeps a live one: the rebuild fills nothing rather than
    // replacing it with a rect transform mid-frame.
    GameObject* go = GameObject::Create("Plain");
    auto* text = go->AddComponent<Engine::Text>();
    text->SetText("a");
    Engine::Transform* held = go->transform();
    Frames(1);
    EXPECT_EQ(go->transform(), held);
    EXPECT_TRUE(text->meshVertices().empty());
}

TEST_F(GraphicMeshTest, AMeshPastTheVertexLimitIsRefused)
{
    GameObject* go = GameObject::Create("Label");
    go->AddComponent<Engine::RectTransform>()->SetSizeDelta({100, 40});
    auto* text = go->AddComponent<Engine::Text>();
    text->SetText("a");
    go->AddComponent<Nudge>()->extra = VertexHelper::kMaxVertexCount - 4;
    Frames(1);
    EXPECT_EQ(text->meshVertices().size(), 65000u);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());

    go->GetComponent<Nudge>()->extra = VertexHelper::kMaxVertexCount - 3;
    text->SetVerticesDirty();
    Frames(1);
    EXPECT_TRUE(text->meshVertices().empty());
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{"Mesh can not have more than 65000 vertices"});
}

}  // namespace
