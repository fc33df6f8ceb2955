// BoxCollider2D: a box in the object's own plane, for 2D contacts.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/physics/Collider2D.h"

namespace Engine
{

// Stands for the engine's 2D box collider: a box of `size` around `offset`, both in the
// object's own plane; kept as data. Scene fields "m_Offset", "m_Size".
class BoxCollider2D final : public Collider2D
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Collider2D>();
        d.Field("m_Offset", &BoxCollider2D::m_Offset)
            .Field("m_Size", &BoxCollider2D::m_Size)
            .Property("offset", &BoxCollider2D::offset, &BoxCollider2D::SetOffset)
            .Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
    }

    BoxCollider2D() = default;

    Vector2 offset() const { return m_Offset; }
    void SetOffset(Vector2 value) { m_Offset = value; }
    Vector2 size() const { return m_Size; }
    void SetSize(Vector2 value) { m_Size = value; }

private:
    Vector2 m_Offset;
    Vector2 m_Size{1, 1};
};

}  // namespace Engine
