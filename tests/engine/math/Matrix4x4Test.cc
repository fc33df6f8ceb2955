// Matrix4x4: inverses (exact, general and singular), the product order, and projection round
// trips through the frustum's corners.
#include "kestrel/engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kestrel/engine/object/EngineException.h"
#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Vector4;

::testing::AssertionResult MatrixNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        // The test is written as a negated <= so that a NaN element fails. A plain > would be
        // false for NaN and let it pass.
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
        {
            // The flat index runs down the columns, so the remainder is the row and the quotient
            // the column: element 13 is reported as 1,3.
            return ::testing::AssertionFailure()
                   << "element " << i % 4 << "," << i / 4 << ": " << actual[i] << " vs " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Rows are given as a matrix is written on paper, and SetRow spreads them over the column-major
// storage. Pass four rows: with fewer, the remaining ones keep whatever the default constructor
// set.
Matrix4x4 FromRows(std::initializer_list<Vector4> rows)
{
    Matrix4x4 m;
    int index = 0;
    for (const Vector4& row : rows)
    {
        m.SetRow(index++, row);
    }
    return m;
}

TEST(Matrix4x4Test, StorageIsColumnMajor)
{
    const Matrix4x4 m = Matrix4x4::Translate({7, 8, 9});
    // Index 12 is the first element of the fourth column, 3 * 4 + 0, where the x translation sits.
    // The two-index form and the member names put the row first, so (1, 3) is the y translation
    // and m23 the z translation.
    EXPECT_EQ(m[12], 7.0f);
    EXPECT_EQ(m(1, 3), 8.0f);
    EXPECT_EQ(m.m23, 9.0f);
    EXPECT_EQ(m.GetColumn(3), (Vector4{7, 8, 9, 1}));
    EXPECT_EQ(m.GetRow(0), (Vector4{1, 0, 0, 7}));
    EXPECT_EQ(m.transpose().GetRow(3), (Vector4{7, 8, 9, 1}));
    // Valid indices end at 15, so 16 is the first one past the end. Both accessors throw instead
    // of reading outside the storage.
    EXPECT_THROW(m[16], Engine::EngineException);
    EXPECT_THROW(m.GetColumn(-1), Engine::EngineException);
}

TEST(Matrix4x4Test, TrsIsTranslateRotateScaleAndInvertsExactly)
{
    // Half a turn about y and power-of-two scales: every step is exact.
    const Vector3 position{1, 2, 3};
    // The components are x, y, z, w, so this is a unit rotation about y that turns (x, y, z) into
    // (-x, y, -z) without any rounding.
    const Quaternion halfTurn{0, 1, 0, 0};
    const Vector3 scale{2, 4, 0.5f};
    const Matrix4x4 trs = Matrix4x4::TRS(position, halfTurn, scale);
    EXPECT_EQ(trs, Matrix4x4::Translate(position) * Matrix4x4::Rotate(halfTurn) * Matrix4x4::Scale(scale));
    // The rotation contributes 1, so the determinant is the product of the scales: 2 * 4 * 0.5 =
    // 4.
    EXPECT_EQ(trs.determinant(), 4.0f);
    // Each row undoes one axis. For x the matrix computes -2x + 1, so the inverse is -0.5x + 0.5.
    // For y it is (y - 2) / 4 = 0.25y - 0.5, and for z it is -(z - 3) / 0.5 = -2z + 6.
    const Matrix4x4 expected =
        FromRows({{-0.5f, 0, 0, 0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, -2, 6}, {0, 0, 0, 1}});
    const Matrix4x4 inverse = trs.inverse();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE(Exactly(inverse[i], expected[i])) << i;
    }
    EXPECT_EQ(trs * inverse, Matrix4x4::identity());
}

TEST(Matrix4x4Test, GeneralInverseUndoesTheMatrix)
{
    const Vector3 position{-3.5f, 0.25f, 12};
    const Quaternion rotation = Quaternion::Euler(30, 45, 60);
    const Vector3 scale{1, 2, 0.5f};
    const Matrix4x4 trs = Matrix4x4::TRS(position, rotation, scale);
    const Matrix4x4 inverse = trs.inverse();
    // These angles bring rounding into the entries, so the checks use small tolerances where the
    // test above could ask for exact equality. The product is tried in both orders because a
    // matrix and its inverse must commute.
    EXPECT_TRUE(MatrixNear(trs * inverse, Matrix4x4::identity(), 2e-6f));
    EXPECT_TRUE(MatrixNear(inverse * trs, Matrix4x4::identity(), 2e-6f));
    // Undoing the pieces in reverse order gives the same matrix.
    const Matrix4x4 pieces = Matrix4x4::Scale({1, 0.5f, 2}) *
                             Matrix4x4::Rotate(Quaternion::Inverse(rotation)) *
                             Matrix4x4::Translate(-position);
    EXPECT_TRUE(MatrixNear(inverse, pieces, 4e-6f));
    EXPECT_TRUE(Near(inverse.MultiplyPoint3x4(trs.MultiplyPoint3x4({5, -6, 7})), {5, -6, 7}, 4e-6f));
    EXPECT_NEAR(trs.determinant(), 1.0f, 1e-6f);
}

TEST(Matrix4x4Test, SingularMatricesInvertToZero)
{
    // The three cases are singular for different reasons: a flattened axis, no content at all, and
    // two dependent rows without a zero row.
    const Matrix4x4 cases[] = {
        Matrix4x4::Scale({0, 1, 1}),
        Matrix4x4::zero(),
        // Row 1 is twice row 0.
        FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {1, 1, 1, 1}, {0, 1, 0, 1}}),
    };
    for (const Matrix4x4& m : cases)
    {
        EXPECT_EQ(m.determinant(), 0.0f);
        // A matrix without an inverse gives the zero matrix, not an exception or infinities, so a
        // caller can detect the case by comparing with zero.
        EXPECT_EQ(m.inverse(), Matrix4x4::zero());
    }
}

TEST(Matrix4x4Test, PointsVectorsAndTheProductOrder)
{
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    const Matrix4x4 b = Matrix4x4::Translate({0, 0, 3});
    // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), the quarter
    // turn about y moves it to (2, 0, 0), and the shift gives (3, 0, 0).
    EXPECT_TRUE(Near(a.MultiplyPoint3x4({0, 0, 1}), {3, 0, 0}, 1e-6f));
    // A vector is a direction, so the translation is left out and the result stays at 2 instead of
    // 3.
    EXPECT_TRUE(Near(a.MultiplyVector({0, 0, 1}), {2, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near(a.MultiplyPoint({0, 0, 1}), a.MultiplyPoint3x4({0, 0, 1}), 0.0f));
    // (a * b) applies b first.
    EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(Vector3::zero()), {7, 0, 0}, 1e-6f));
    // Swapping the factors changes the result. Here the origin goes to (1, 0, 0) through a and
    // then to (1, 0, 3) through b. In the other order it goes to (0, 0, 3) first, which a scales
    // to 6, turns onto x and shifts to 7.
    EXPECT_TRUE(Near((b * a).MultiplyPoint3x4(Vector3::zero()), {1, 0, 3}, 1e-6f));
    // With z = 1 and w = 0 the product picks out the third column and leaves out the translation.
    EXPECT_EQ(a * Vector4(0, 0, 1, 0), (Vector4{a.m02, a.m12, a.m22, 0}));
    // MultiplyPoint divides by w.
    Matrix4x4 halve = Matrix4x4::identity();
    halve.m33 = 2;
    EXPECT_EQ(halve.MultiplyPoint({2, 4, 6}), (Vector3{1, 2, 3}));

    const Matrix4x4 look = Matrix4x4::LookAt({1, 1, 1}, {1, 1, 5}, Vector3::up());
    // The look matrix is placed at the first argument with +z towards the second, so a point 4
    // ahead in local space lands on the target.
    EXPECT_TRUE(Near(look.MultiplyPoint3x4({0, 0, 4}), {1, 1, 5}, 1e-6f));
    const Matrix4x4 lookRight = Matrix4x4::LookAt(Vector3::zero(), {3, 0, 0}, Vector3::up());
    EXPECT_TRUE(Near(lookRight.MultiplyVector(Vector3::forward()), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(lookRight.MultiplyVector(Vector3::up()), Vector3::up(), 1e-6f));
}

// Camera space looks down -z; the near plane maps to clip z -1, the far one to +1. Going back,
// depth is the weak part: near clip z 1 a float step is 2^-24, which spans about far / near
// times that, relative, in perspective depth, and about far times it in orthographic depth.
TEST(Matrix4x4Test, ProjectionsMapTheFrustumCornersToTheClipCube)
{
    const float fov = 60, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 1000;
    // This is half the height of the view at distance 1, since the field of view is the full
    // vertical angle. A corner at some depth is this value times the depth.
    const float halfHeight = std::tan(fov * 0.5f * Engine::Mathf::Deg2Rad);
    struct Case
    {
        const char* what;
        Matrix4x4 projection;
        // The camera-space point at the corner (sx, sy) of the near or far plane.
        Vector3 (*corner)(float sx, float sy, bool far, float halfHeight);
        float tolerance;
        float backRelative;
        float backAbsolute;
    };
    // The corner functions are stored as plain function pointers, so the lambdas cannot capture.
    // They repeat the near and far distances and the aspect as literals, which must be changed
    // together with the constants above. Perspective corners spread with depth, while orthographic
    // ones keep the same x and y.
    const Case cases[] = {
        {"perspective", Matrix4x4::Perspective(fov, aspect, zNear, zFar),
         [](float sx, float sy, bool far, float h)
         {
             const float depth = far ? 1000.0f : 0.3f;
             return Vector3{sx * depth * h * 16.0f / 9.0f, sy * depth * h, -depth};
         },
         2e-4f, 2e-4f, 0.0f},
        {"orthographic", Matrix4x4::Ortho(-4, 4, -3, 3, zNear, zFar),
         [](float sx, float sy, bool far, float) {
             return Vector3{sx * 4, sy * 3, far ? -1000.0f : -0.3f};
         },
         1e-6f, 0.0f, 1.2e-4f},
    };
    for (const Case& c : cases)
    {
        // The inverse is computed once per projection and used for the way back from the clip cube
        // to camera space.
        const Matrix4x4 inverse = c.projection.inverse();
        for (float sx : {-1.0f, 1.0f})
        {
            for (float sy : {-1.0f, 1.0f})
            {
                for (bool far : {false, true})
                {
                    const Vector3 point = c.corner(sx, sy, far, halfHeight);
                    const Vector3 clip{sx, sy, far ? 1.0f : -1.0f};
                    EXPECT_TRUE(Near(c.projection.MultiplyPoint(point), clip, c.tolerance)) << c.what;
                    const Vector3 back = inverse.MultiplyPoint(clip);
                    // The allowed error is a fixed part plus a part that grows with the distance
                    // of the point. A far perspective corner is about 1545 from the camera, so
                    // 2e-4 of that allows about 0.31, while the orthographic case allows a flat
                    // 1.2e-4.
                    EXPECT_TRUE(Near(back, point, c.backAbsolute + point.magnitude() * c.backRelative))
                        << c.what;
                }
            }
        }
    }
}

}  // namespace
}  // namespace EngineTesting
