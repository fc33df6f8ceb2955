// Matrix4x4: products, the cofactor inverse and the standard placement and projection matrices.
#include "kestrel/engine/math/Matrix4x4.h"

#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

namespace
{

using Member = float Matrix4x4::*;
// Entry row + column * 4 must name that row and column, since operator() computes its index this
// way: m12 is entry 1 + 2 * 4 = 9.
constexpr Member kByIndex[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

Member At(int index)
{
    if (index < 0 || index >= 16)
    {
        throw EngineException("Matrix4x4 index " + std::to_string(index) + " is out of range 0..15.");
    }
    return kByIndex[index];
}

// Checked apart from At, because a bad row can still form a valid flat index: row 4 of column 0 is
// index 4, which is m01. Without this check SetRow(4, ...) would overwrite three members of row 0
// before the fourth index, 16, threw.
void CheckRowOrColumn(int index)
{
    if (index < 0 || index >= 4)
    {
        throw EngineException("Matrix4x4 row or column " + std::to_string(index) + " is out of range 0..3.");
    }
}

// The 2x2 minors of rows 0-1 (s) and rows 2-3 (c) that the determinant and inverse share.
struct Minors
{
    // Both sets take their column pairs in the order 01, 02, 03, 12, 13, 23.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    explicit Minors(const Matrix4x4& m)
        : s0(m.m00 * m.m11 - m.m10 * m.m01),
          s1(m.m00 * m.m12 - m.m10 * m.m02),
          s2(m.m00 * m.m13 - m.m10 * m.m03),
          s3(m.m01 * m.m12 - m.m11 * m.m02),
          s4(m.m01 * m.m13 - m.m11 * m.m03),
          s5(m.m02 * m.m13 - m.m12 * m.m03),
          c0(m.m20 * m.m31 - m.m30 * m.m21),
          c1(m.m20 * m.m32 - m.m30 * m.m22),
          c2(m.m20 * m.m33 - m.m30 * m.m23),
          c3(m.m21 * m.m32 - m.m31 * m.m22),
          c4(m.m21 * m.m33 - m.m31 * m.m23),
          c5(m.m22 * m.m33 - m.m32 * m.m23)
    {
    }

    // Each minor of the upper rows is multiplied by the lower minor of the other two columns, so
    // s0 (columns 0, 1) pairs with c5 (columns 2, 3). The signs belong to this pairing and must
    // change with it.
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

float Matrix4x4::operator[](int index) const
{
    return this->*At(index);
}

float& Matrix4x4::operator[](int index)
{
    return this->*At(index);
}

Vector4 Matrix4x4::GetColumn(int index) const
{
    CheckRowOrColumn(index);
    const Matrix4x4& m = *this;
    return {m(0, index), m(1, index), m(2, index), m(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const
{
    CheckRowOrColumn(index);
    const Matrix4x4& m = *this;
    return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
}

void Matrix4x4::SetColumn(int index, Vector4 column)
{
    CheckRowOrColumn(index);
    Matrix4x4& m = *this;
    m(0, index) = column.x;
    m(1, index) = column.y;
    m(2, index) = column.z;
    m(3, index) = column.w;
}

void Matrix4x4::SetRow(int index, Vector4 row)
{
    CheckRowOrColumn(index);
    Matrix4x4& m = *this;
    m(index, 0) = row.x;
    m(index, 1) = row.y;
    m(index, 2) = row.z;
    m(index, 3) = row.w;
}

// Applied to a point, the product acts as b first and then this matrix. The sums go into a
// separate r, so m = m * m reads only old values.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const
{
    const Matrix4x4& a = *this;
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            r(row, column) = a(row, 0) * b(0, column) + a(row, 1) * b(1, column) + a(row, 2) * b(2, column) +
                             a(row, 3) * b(3, column);
        }
    }
    return r;
}

// Keeps the resulting w and does not divide by it. An input w of 1 picks up the translation
// column; a w of 0 leaves it out.
Vector4 Matrix4x4::operator*(Vector4 v) const
{
    return {m00 * v.x + m01 * v.y + m02 * v.z + m03 * v.w, m10 * v.x + m11 * v.y + m12 * v.z + m13 * v.w,
            m20 * v.x + m21 * v.y + m22 * v.z + m23 * v.w, m30 * v.x + m31 * v.y + m32 * v.z + m33 * v.w};
}

float Matrix4x4::determinant() const
{
    return Minors(*this).determinant();
}

Matrix4x4 Matrix4x4::inverse() const
{
    const Minors n(*this);
    const float det = n.determinant();
    // Tests for exactly zero, so a tiny determinant is still inverted and gives large entries.
    if (det == 0.0f)
    {
        return zero();
    }
    const float k = 1.0f / det;
    Matrix4x4 r;
    // Each entry is the cofactor of the mirrored position over the determinant. The first two
    // columns use the c minors and the last two the s minors. For Scale(2, 4, 5), c5 is 5 and the
    // determinant 40, so m00 is 4 * 5 / 40 = 0.5.
    r.m00 = (m11 * n.c5 - m12 * n.c4 + m13 * n.c3) * k;
    r.m01 = (-m01 * n.c5 + m02 * n.c4 - m03 * n.c3) * k;
    r.m02 = (m31 * n.s5 - m32 * n.s4 + m33 * n.s3) * k;
    r.m03 = (-m21 * n.s5 + m22 * n.s4 - m23 * n.s3) * k;
    r.m10 = (-m10 * n.c5 + m12 * n.c2 - m13 * n.c1) * k;
    r.m11 = (m00 * n.c5 - m02 * n.c2 + m03 * n.c1) * k;
    r.m12 = (-m30 * n.s5 + m32 * n.s2 - m33 * n.s1) * k;
    r.m13 = (m20 * n.s5 - m22 * n.s2 + m23 * n.s1) * k;
    r.m20 = (m10 * n.c4 - m11 * n.c2 + m13 * n.c0) * k;
    r.m21 = (-m00 * n.c4 + m01 * n.c2 - m03 * n.c0) * k;
    r.m22 = (m30 * n.s4 - m31 * n.s2 + m33 * n.s0) * k;
    r.m23 = (-m20 * n.s4 + m21 * n.s2 - m23 * n.s0) * k;
    r.m30 = (-m10 * n.c3 + m11 * n.c1 - m12 * n.c0) * k;
    r.m31 = (m00 * n.c3 - m01 * n.c1 + m02 * n.c0) * k;
    r.m32 = (-m30 * n.s3 + m31 * n.s1 - m32 * n.s0) * k;
    r.m33 = (m20 * n.s3 - m21 * n.s1 + m22 * n.s0) * k;
    return r;
}

Matrix4x4 Matrix4x4::transpose() const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            r(row, column) = (*this)(column, row);
        }
    }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    // For an affine matrix the bottom row is 0 0 0 1, so w is 1 and the result equals
    // MultiplyPoint3x4. A Perspective matrix makes w = -z, and the divide then shrinks distant
    // points.
    const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    return Vector3{m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                   m20 * p.x + m21 * p.y + m22 * p.z + m23} /
           w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Scale still applies here, so a direction can change length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset)
{
    Matrix4x4 m = identity();
    m.m03 = offset.x;
    m.m13 = offset.y;
    m.m23 = offset.z;
    return m;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q)
{
    // Quaternion * Vector3 is itself built on this method, so TRS has to expand the quaternion by
    // hand; using that operator there would recurse without end.
    return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale)
{
    Matrix4x4 m;
    m.m00 = scale.x;
    m.m11 = scale.y;
    m.m22 = scale.z;
    // A new matrix is all zeros, so this corner must be set for a point to keep w = 1.
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion q, Vector3 scale)
{
    // The columns are the rotated axes (as Quaternion * Vector3 turns them), each scaled.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    // These products assume a unit q, as nothing divides by its length. A quarter turn about y has
    // y = w = 0.7071, so yy and wy are 1: m02 becomes 1 and m22 becomes 0, taking forward to
    // right.
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 m;
    // One scale factor per column stretches the object's own axes before the turn; scaling by rows
    // would stretch along the parent's axes.
    m.m00 = (1.0f - (yy + zz)) * scale.x;
    m.m10 = (xy + wz) * scale.x;
    m.m20 = (xz - wy) * scale.x;
    m.m01 = (xy - wz) * scale.y;
    m.m11 = (1.0f - (xx + zz)) * scale.y;
    m.m21 = (yz + wx) * scale.y;
    m.m02 = (xz + wy) * scale.z;
    m.m12 = (yz - wx) * scale.z;
    m.m22 = (1.0f - (xx + yy)) * scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    const float cotangent = 1.0f / Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
    // Negative when zFar is beyond zNear, which maps the near plane to -1 and the far one to 1.
    // With 1 and 3, m22 is -2 and m23 is -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    const float depth = zNear - zFar;
    Matrix4x4 m;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    m.m22 = (zFar + zNear) / depth;
    m.m23 = 2.0f * zNear * zFar / depth;
    // Copies -z into w for the later divide; m33 must stay 0 for that.
    m.m32 = -1;
    return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 m;
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    // Negative because visible points have negative z. With planes 1 and 3, m22 is -1 and m23 is
    // -2, so z = -1 maps to -1 and z = -3 to 1.
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up)
{
    // When from equals to, LookRotation gets a zero forward and gives identity, leaving a plain
    // translation.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

}  // namespace Engine
