// Payline diagrams and the text and image mesh effects, through the graphics' real mesh rebuild:
// quads, board layout, gradients, letter spacing and the outline, with their failure paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/VertexHelper.h"
#include "kestrel/ui/ImageOutline.h"
#include "kestrel/ui/Line.h"
#include "kestrel/ui/TextSpacing.h"
#include "kestrel/ui/UICustomText3Gradient.h"
#include "kestrel/ui/UICustomTextGradient.h"
#include "kestrel/ui/UIPaylineRenderer.h"
#include "kestrel/ui/UIPaylines.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace
{

using Engine::Color32;
using Engine::GameObject;
using Engine::UIVertex;
using KTOV_Lumen::Slot::PaylineColumn;
using KTOV_Lumen::Slot::PaylineData;
using KTOV_Lumen::Slot::UICustomText3Gradient;
using KTOV_Lumen::Slot::UICustomTextGradient;
using KTOV_Lumen::Slot::UIPaylineRenderer;
using KTOV_Lumen::Slot::UIPaylines;

// Prints six significant digits, so the float rounding left by sums such as -5 + 0.7071 + 5
// doesn't reach the compared strings. Adding 0.0 turns a negative zero into a plain one, which
// would otherwise print as "-0".
std::string Num(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value) + 0.0);  // no "-0"
    return text;
}

std::string Point(const UIVertex& v)
{
    return "(" + Num(v.position.x) + "," + Num(v.position.y) + ")";
}

std::string Rgba(Color32 c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

// T has to be named at the call, as in Join<int>(...), because it can't be deduced from a lambda
// passed as a std::function. The space goes in once some text exists, so an empty list gives an
// empty string.
template <class T>
std::string Join(const std::vector<T>& items, const std::function<std::string(const T&)>& show)
{
    std::string text;
    for (const T& item : items)
    {
        text += (text.empty() ? "" : " ") + show(item);
    }
    return text;
}

class MeshEffectsTest : public EngineTesting::EngineTest
{
protected:
    // The UI types are registered after the base set-up and before a test body adds the first of
    // their components.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }

    // A text of 20-unit glyphs (10 wide) whose lowest line sits on y 0 from x 0, or centred or
    // right-aligned on x 0.
    static Engine::Text* MakeText(const std::string& content,
                                  Engine::TextAnchor anchor = Engine::TextAnchor::LowerLeft)
    {
        GameObject* go = GameObject::Create("Text");
        // With a rect of no size the left edge, centre and right edge all lie on x 0, so the
        // anchor alone decides on which side of it the glyphs fall.
        go->AddComponent<Engine::RectTransform>()->SetSizeDelta({0, 0});
        auto* text = go->AddComponent<Engine::Text>();
        text->SetFontSize(20);
        text->SetAlignment(anchor);
        text->SetText(content);
        return text;
    }

    // An image quad of the given size centred on the origin.
    static Engine::Image* MakeImage(float width, float height)
    {
        GameObject* go = GameObject::Create("Image");
        go->AddComponent<Engine::RectTransform>()->SetSizeDelta({width, height});
        return go->AddComponent<Engine::Image>();
    }

    // Marks the vertices dirty first, so that a plain field written just before, such as Spacing,
    // is taken into the mesh. The result refers to the graphic's own vertices and the next rebuild
    // replaces them: a caller who compares two states must copy the first.
    static const std::vector<UIVertex>& Rebuilt(Engine::Graphic* graphic)
    {
        graphic->SetVerticesDirty();
        graphic->Rebuild();
        return graphic->meshVertices();
    }

    // The x shift of each glyph's first vertex that the spacing effect adds to "abc".
    static std::string SpacingShifts(Engine::TextAnchor anchor)
    {
        Engine::Text* text = MakeText("abc", anchor);
        // A copy, not a reference: the second rebuild below is of the same text and would
        // otherwise overwrite the figures to compare with.
        const std::vector<UIVertex> plain = Rebuilt(text);
        text->gameObject()->AddComponent<TextSpacing>()->Spacing = 2;
        const std::vector<UIVertex>& spaced = Rebuilt(text);
        std::string shifts;
        for (size_t glyph = 0; glyph < 3; ++glyph)
        {
            // A glyph has four vertices here, so glyph 2 starts at vertex 8. Comparing first
            // vertices is enough, as the effect is measured as a shift of the whole glyph.
            shifts += (glyph ? "," : "") + Num(spaced[glyph * 4].position.x - plain[glyph * 4].position.x);
        }
        return shifts;
    }
};

// The diagrams and effects each reduced to the figures that show them right.
TEST_F(MeshEffectsTest, MeshesComeOutAsDrawn)
{
    // One scene boiled down to a string. A case builds its own objects inside run, so the rows can
    // be reordered or removed without touching the others.
    struct Case
    {
        const char* name;
        std::function<std::string()> run;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"quad (0, 0) to (25, -20)",
         []
         {
             // The corners run from the start point along x, then down, then back. The two
             // triangles, 0 2 1 and 3 2 0, share the diagonal from corner 0 to corner 2. A
             // negative height is what makes the quad grow downwards.
             Engine::VertexHelper vh;
             UIPaylineRenderer::AddRect(vh, {0, 0}, {25, -20}, {1, 0, 0, 1});
             return Join<UIVertex>(vh.vertices(), Point) + " | " +
                    Join<int>(vh.indices(), [](const int& i) { return std::to_string(i); });
         },
         "(0,0) (25,0) (25,-20) (0,-20) | 0 2 1 3 2 0"},
        {"line 7 of a default page, on the top row of a 4-row board",
         []
         {
             GameObject* go = GameObject::Create("Page");
             go->AddComponent<Engine::RectTransform>();
             auto* page = go->AddComponent<UIPaylineRenderer>();
             page->Config.Lines.resize(8);
             // Here an index counts rows from the bottom, so 4 is the top row of four. Quads are
             // 25 x 20, and the next column starts 28 further on: 504 + 28 = 532.
             page->Config.Lines[7].Indices = {4, 4, 4, 4, 4};
             const std::vector<UIVertex>& mesh = Rebuilt(page);
             return std::to_string(mesh.size()) + " " + Point(mesh[0]) + " " + Point(mesh[2]) + " " +
                    Point(mesh[4]);
         },
         "20 (504,-124) (529,-144) (532,-124)"},
        {"the same line in UIPaylines: the fourth row from the top",
         []
         {
             GameObject* go = GameObject::Create("Lines");
             go->AddComponent<Engine::RectTransform>();
             auto* lines = go->AddComponent<UIPaylines>();
             // This class counts rows from the top, the opposite of UIPaylineRenderer. Rows are 21
             // apart, so index 4 gives y -3 * 21 = -63. The second line's board begins 304 to the
             // right. Its second column is 51 further on, at 355, and index 2 puts it one row
             // down, at -21.
             lines->linesData = {PaylineData{{4, 4, 4, 4, 4}, {1, 0, 0, 1}},
                                 PaylineData{{1, 2, 3, 4, 1}, {0, 0, 1, 1}}};
             const std::vector<UIVertex>& mesh = Rebuilt(lines);
             return Point(mesh[0]) + " " + Point(mesh[2]) + " " + Point(mesh[20]) + " " + Point(mesh[24]);
         },
         "(0,-63) (50,-83) (304,0) (355,-21)"},
        {"three glyphs through the three-colour gradient",
         []
         {
             Engine::Text* text = MakeText("abc");
             text->gameObject()->AddComponent<UICustomText3Gradient>();
             Engine::Graphic* graphic = text;
             // A glyph becomes two stacked quads that meet at half height, written as separate
             // triangles without shared vertices: 2 quads * 6 = 12 vertices, so glyph 1 fills 12
             // to 23. Vertices 0, 2 and 10 lie on the top, middle and bottom edges, where the
             // three colours apply unmixed.
             const std::vector<UIVertex>& mesh = Rebuilt(graphic);
             return std::to_string(mesh.size()) + " vertices, " +
                    std::to_string(text->meshIndices().size() / 3) +
                    " triangles; glyph 1: " + Join<UIVertex>({mesh.begin() + 12, mesh.begin() + 24}, Point) +
                    "; colours " + Rgba(mesh[0].color) + " " + Rgba(mesh[2].color) + " " +
                    Rgba(mesh[10].color);
         },
         "36 vertices, 12 triangles; glyph 1: (10,20) (20,20) (20,10) (20,10) (10,10) (10,20) (10,10) "
         "(20,10) "
         "(20,0) (20,0) (10,0) (10,10); colours 255,255,255,255 128,128,128,255 0,0,0,255"},
        {"the three-colour gradient multiplied into white text",
         []
         {
             Engine::Text* text = MakeText("a");
             auto* gradient = text->gameObject()->AddComponent<UICustomText3Gradient>();
             // Multiplying by white text isn't neutral: 255 comes out as 254 and 128 as 127, in
             // alpha as well. The figures match a product divided by 256 and cut to a whole
             // number, 255 * 255 / 256 = 254, so the expected string must not be tidied to 255.
             gradient->MultiplyTextColor = true;
             gradient->m_TopColor = {1, 0.5f, 0, 1};
             const std::vector<UIVertex>& mesh = Rebuilt(text);
             return Rgba(mesh[0].color) + " " + Rgba(mesh[2].color) + " " + Rgba(mesh[8].color);
         },
         "254,127,0,254 127,127,127,254 0,0,0,254"},
        {"two-colour gradient: centre 0, 1 and 0.5 over two lines; a flat mesh",
         []
         {
             std::string out;
             // Centre 0 gives the bottom colour throughout and centre 1 the top colour throughout.
             // At 0.5 the mid height gets the even mix, (200 + 0) / 2 = 100 for red. The line feed
             // has a quad of its own, so the second line's glyph is at vertices 8 to 11.
             for (float center : {0.0f, 1.0f, 0.5f})
             {
                 Engine::Text* text = MakeText("a\nb");
                 auto* gradient = text->gameObject()->AddComponent<UICustomTextGradient>();
                 gradient->m_TopColor = {200, 100, 0, 255};
                 gradient->m_BottomColor = {0, 0, 100, 255};
                 gradient->m_Center = center;
                 const std::vector<UIVertex>& mesh = Rebuilt(text);
                 // Top of line 1, its bottom (mid height), bottom of line 2.
                 out += Rgba(mesh[0].color) + " " + Rgba(mesh[3].color) + " " + Rgba(mesh[11].color) + "; ";
             }
             // A quad of height 0 has no span from top to bottom to place a vertex in. The bottom
             // colour is expected on all of it.
             Engine::Image* flat = MakeImage(30, 0);
             auto* gradient = flat->gameObject()->AddComponent<UICustomTextGradient>();
             gradient->m_BottomColor = {0, 0, 100, 255};
             const std::vector<UIVertex>& mesh = Rebuilt(flat);
             return out + "flat " + Rgba(mesh[0].color) + " " + Rgba(mesh[2].color);
         },
         "0,0,100,255 0,0,100,255 0,0,100,255; 200,100,0,255 200,100,0,255 200,100,0,255; "
         "200,100,0,255 100,50,50,255 0,0,100,255; flat 0,0,100,255 0,0,100,255"},
        {"letter spacing 2 on \"abc\": left, centre, right",
         []
         {
             // Left-aligned, glyph i moves by 2i. The other anchors also pull the line back by its
             // full spacing, counted per glyph and not per gap: 3 * 2 = 6 for the right, and half
             // of it, 3, for the centre.
             return SpacingShifts(Engine::TextAnchor::LowerLeft) + "; " +
                    SpacingShifts(Engine::TextAnchor::MiddleCenter) + "; " +
                    SpacingShifts(Engine::TextAnchor::UpperRight);
         },
         "0,2,4; -3,-1,1; -6,-4,-2"},
        {"outline at (1, -1): eight copies in order, the original last",
         []
         {
             Engine::Image* image = MakeImage(10, 10);
             image->SetColor({1, 1, 1, 0.5f});
             // No distance is set, so the offsets also pin the default of (1, -1). The corner
             // copies use it whole. The sideways copies use 0.7071 of it, and that rounded factor
             // matters: the exact root of one half would print as 0.707107.
             auto* outline = image->gameObject()->AddComponent<ImageOutline>();
             outline->SetEffectColor({1, 0, 0, 0.5f});
             const std::vector<UIVertex>& mesh = Rebuilt(image);
             std::string offsets;
             // Nine layers of six vertices make the 54. The quad's first corner is at (-5, -5), so
             // adding 5 leaves the layer's offset. Layer 8, from vertex 48, is the image itself
             // and comes last so that it is drawn over the copies. Its alpha stays 128, while a
             // copy's is multiplied by the image's: 0.5 * 0.5 gives 64.
             for (size_t layer = 0; layer < 9; ++layer)
             {
                 const UIVertex& v = mesh[layer * 6];
                 offsets += "(" + Num(v.position.x + 5) + "," + Num(v.position.y + 5) + ") ";
             }
             return std::to_string(mesh.size()) + " " + offsets + Rgba(mesh[0].color) + " " +
                    Rgba(mesh[48].color);
         },
         "54 (1,-1) (0.7071,0) (1,1) (0,-0.7071) (-1,-1) (-0.7071,0) (-1,1) (0,0.7071) (0,0) 255,0,0,64 "
         "255,255,255,128"},
    };
    for (const Case& c : cases)
    {
        // The rows share one fixture set-up and one log, so a row that checked messages would also
        // see those of the rows before it.
        EXPECT_EQ(c.run(), c.expect) << c.name;
    }
}

TEST_F(MeshEffectsTest, PaylineBoardsSkipWhatIsMissing)
{
    GameObject* go = GameObject::Create("Page");
    go->AddComponent<Engine::RectTransform>();
    auto* page = go->AddComponent<UIPaylineRenderer>();
    // The page has three places while Lines has two entries, so the third board is also a test of
    // running past the end of the list.
    page->Config.PageRowCount = 1;
    page->Config.PageColCount = 3;
    // Board 1 has an empty line and board 2 none at all: only board 0 is drawn.
    page->Config.Lines = {PaylineData{{1, 2}, {0, 1, 0, 1}}, PaylineData{}};
    page->Config.AdvancedMode = true;
    page->Config.BoardCols = {PaylineColumn{3, 10}};  // the second column has no entry
    // The sprite is built on the texture, so the texture comes first. The 100 x 60 size matters to
    // the figures below: its top left corner, when centred on the origin, is (-50, 30).
    auto texture = Engine::Object::Adopt(std::make_unique<Engine::Texture2D>(100, 60));
    page->Config.BoardBg = Engine::Object::Adopt(
        std::make_unique<Engine::Sprite>(texture, Engine::Rect{0, 0, 100, 60}, Engine::Vector2{0.5f, 0.5f}));

    const std::vector<UIVertex>& mesh = Rebuilt(page);

    // Two columns of one line, four vertices each. This has to stop the test on failure, as
    // mesh[4] is read below.
    ASSERT_EQ(mesh.size(), 8u);
    // Origin (-50, 30) plus the background offset (4, -4); column 0 has 3 rows and a shift of
    // 10, column 1 the board's 4 rows and none.
    EXPECT_EQ(Point(mesh[0]), "(-46,-10)");
    // Rows are 23 apart. Column 0: index 1 of 3 rows is two rows down, 26 - 46 = -20, and the
    // shift raises it to -10. Column 1: index 2 of 4 rows is also two down, at -20, and its x is
    // -46 + 28 = -18.
    EXPECT_EQ(Point(mesh[4]), "(-18,-20)");
    EXPECT_EQ(Rgba(mesh[0].color), "0,255,0,255");
}

TEST_F(MeshEffectsTest, UIPaylinesContinueBelowThePageAndNeedColumns)
{
    GameObject* go = GameObject::Create("Lines");
    go->AddComponent<Engine::RectTransform>();
    auto* lines = go->AddComponent<UIPaylines>();
    // Thirty lines at five boards a row. Index 29 is row 5, column 4, which gives x 4 * 304 = 1216
    // and y -5 * 133 = -665.
    lines->linesData.assign(30, PaylineData{{1}, {1, 0, 0, 1}});

    const std::vector<UIVertex>& mesh = Rebuilt(lines);
    ASSERT_EQ(mesh.size(), 30u * 4);
    // Six rows of boards: the last board is at page row 5, column 4.
    EXPECT_EQ(Point(mesh[29 * 4]), "(1216,-665)");

    // Without columns a board has no place on the page, so the rebuild must leave an empty mesh
    // and not the earlier quads.
    lines->PageColCount = 0;
    EXPECT_TRUE(Rebuilt(lines).empty());
}

TEST_F(MeshEffectsTest, HexColoursParseOrFallBackToWhite)
{
    // "red000" has the right length but a letter that is no hex digit, while "FF80" fails on
    // length. In "00ff00AA" the last pair is not taken as alpha, which stays 1.
    const struct
    {
        const char* text;
        Engine::Color expect;
        bool warns;
    } cases[] = {
        {"FF8000", {1, 128 / 255.0f, 0, 1}, false},
        {"00ff00AA", {0, 1, 0, 1}, false},  // only the first six count
        {"FF80", {1, 1, 1, 1}, true},
        {"red000", {1, 1, 1, 1}, true},
        {"", {1, 1, 1, 1}, true},
    };
    for (const auto& c : cases)
    {
        // Cleared for each string, so the count below is this string's own warning.
        ClearLog();
        EXPECT_EQ(KTOV_Lumen::Slot::Line::HexToColor(c.text), c.expect) << c.text;
        EXPECT_EQ(Messages(Engine::LogType::Warning).size(), c.warns ? 1u : 0u) << c.text;
    }
    // The five slot arguments fill the front of a ten-slot array, and the rest must read as 0.
    const KTOV_Lumen::Slot::Line line(1, 2, 3, 2, 1, "0000FF");
    EXPECT_EQ(line.Slots, (std::array<int, 10>{1, 2, 3, 2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(line.color, (Engine::Color{0, 0, 1, 1}));
}

TEST_F(MeshEffectsTest, ThreeColourGradientReadsWholeGlyphsOnly)
{
    Engine::VertexHelper vh;
    for (int i = 0; i < 8; ++i)  // one glyph and two stray vertices
    {
        vh.AddVert({static_cast<float>(i), static_cast<float>(i % 2), 0}, {9, 9, 9, 255}, {0, 0, 0, 0});
    }
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 4);
    vh.AddTriangle(5, 6, 7);  // nine stream vertices: one whole glyph and three over
    auto* gradient = GameObject::Create("Text")->AddComponent<UICustomText3Gradient>();

    // Called directly on a helper, without a Text or a rebuild, because a real text would not
    // produce a broken stream. Of the nine vertices the first six make a glyph and become 12; the
    // last three are dropped.
    gradient->ModifyMesh(vh);
    EXPECT_EQ(vh.currentVertCount(), 12);
    EXPECT_EQ(vh.currentIndexCount(), 12);

    // Inactive, the mesh is left alone.
    Engine::VertexHelper untouched;
    untouched.AddVert({0, 0, 0}, {9, 9, 9, 255}, {0, 0, 0, 0});
    gradient->SetEnabled(false);
    gradient->ModifyMesh(untouched);
    EXPECT_EQ(untouched.currentVertCount(), 1);
}

TEST_F(MeshEffectsTest, SpacingWithoutTextLogsAndMultiLineTextsSpaceEachLine)
{
    Engine::Image* image = MakeImage(10, 10);
    image->gameObject()->AddComponent<TextSpacing>();
    // The rebuild must still complete and leave the quad where it was, with exactly one error
    // logged.
    EXPECT_EQ(Point(Rebuilt(image)[0]), "(-5,-5)");
    EXPECT_EQ(Messages(Engine::LogType::Error), std::vector<std::string>{"Missing Text component"});

    // Two lines left-aligned: each starts again from no shift; the line feed's quad counts.
    Engine::Text* text = MakeText("ab\ncd");
    const std::vector<UIVertex> before = Rebuilt(text);
    text->gameObject()->AddComponent<TextSpacing>()->Spacing = 3;
    const std::vector<UIVertex>& after = Rebuilt(text);
    // Five quads: four letters and the line feed, which takes the third shift of the first line,
    // 6, before the second line starts at 0.
    ASSERT_EQ(after.size(), 20u);
    std::string shifts;
    for (size_t glyph = 0; glyph < 5; ++glyph)
    {
        shifts += Num(after[glyph * 4].position.x - before[glyph * 4].position.x) + " ";
    }
    EXPECT_EQ(shifts, "0 3 6 0 3 ");
}

TEST_F(MeshEffectsTest, OutlinePastTheVertexLimitLeavesTheMesh)
{
    // The figures are 1204 * 6 = 7224 and 7224 * 9 = 65,016. That total would still fit a 16-bit
    // index, so the limit the outline keeps is lower than that range.
    Engine::Text* text = MakeText(std::string(1204, 'x'));  // 7,224 stream vertices: 65,016 outlined
    auto* outline = text->gameObject()->AddComponent<ImageOutline>();
    // Four vertices per glyph, not six, shows that the mesh was left in its indexed form and not
    // half converted.
    EXPECT_EQ(Rebuilt(text).size(), 1204u * 4);
    EXPECT_EQ(Messages(Engine::LogType::Warning).size(), 1u);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());

    // A zero distance draws no outline either, and says nothing.
    ClearLog();
    text->SetText("ab");
    outline->SetEffectDistance({0, 0});
    EXPECT_EQ(Rebuilt(text).size(), 8u);
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());
}

}  // namespace
