// TextSpacing: extra space between the characters of each line of a text, alignment kept.
#pragma once

#include "kestrel/engine/ui/BaseMeshEffect.h"

// Moves each character of a line by Spacing per character before it, shifted so that left text
// keeps its left edge, centred text its centre and right text its right edge. The line model
// takes every character, line feeds included, as six stream vertices; indices past the stream
// are skipped. Needs the text on the same object ("Missing Text component" otherwise). Main
// thread only.
class TextSpacing : public ::Engine::BaseMeshEffect
{
public:
    enum class HorizontalAligmentType
    {
        Left,
        Center,
        Right,
    };

    // The stream vertices of one line: from StartVertexIndex to EndVertexIndex inclusive.
    struct Line
    {
        Line(int startVertexIndex, int length)
            : StartVertexIndex(startVertexIndex),
              EndVertexIndex(startVertexIndex + length * 6 - 1),
              VertexCount(length * 6)
        {
        }

        int StartVertexIndex;
        int EndVertexIndex;
        int VertexCount;
    };

    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::BaseMeshEffect>();
        d.Field("Spacing", &TextSpacing::Spacing);
    }

    float Spacing = 1;  // local units

    void ModifyMesh(::Engine::VertexHelper& vh) override;
};
