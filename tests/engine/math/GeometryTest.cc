// Bounds, Ray, Plane and Rect: growing boxes, box and plane ray hits (inside, behind,
// parallel), and the inclusive and exclusive edges.
#include <gtest/gtest.h>

#include "kestrel/engine/math/Bounds.h"
#include "kestrel/engine/math/Plane.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Rect.h"
#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Bounds;
using Engine::Plane;
using Engine::Ray;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;

TEST(BoundsTest, GrowsToHoldPointsAndBoxes)
{
    // The arguments are centre and size, so the extents are half the size and the box runs from
    // centre minus extents to centre plus extents.
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.extents(), (Vector3{1, 2, 3}));
    EXPECT_EQ(b.min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(b.max(), (Vector3{2, 4, 6}));
    b.Encapsulate(Vector3{-2, 1, 7});
    EXPECT_EQ(b.min(), (Vector3{-2, 0, 0}));
    EXPECT_EQ(b.max(), (Vector3{2, 4, 7}));
    // The added box has its centre at y 10 and is 1 high, so its top at 10.5 becomes the new
    // maximum. Its z range starts at -0.5, which the next minimum builds on.
    b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
    EXPECT_EQ(b.max(), (Vector3{2, 10.5f, 7}));
    // Expand adds to the full size, so each face moves by half the amount: the x minimum goes from
    // -2 to -3 and the z minimum from -0.5 to -1.5.
    b.Expand(2.0f);
    EXPECT_EQ(b.min(), (Vector3{-3, -1, -1.5f}));
    b.Expand({0, 0, 4});
    // Before the two expansions the size was (4, 10.5, 7.5). Adding 2 on each axis and then 4 on z
    // gives (6, 12.5, 13.5).
    EXPECT_EQ(b.size(), (Vector3{6, 12.5f, 13.5f}));
    b.SetMinMax({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(b.center(), (Vector3{0.5f, 0.5f, 0.5f}));
}

TEST(BoundsTest, PointQueriesIncludeTheFaces)
{
    const Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_TRUE(b.Contains({0, -1, 0.5f}));
    EXPECT_FALSE(b.Contains({0, 1.0001f, 0}));
    EXPECT_EQ(b.ClosestPoint({0.5f, 0.5f, 0.5f}), (Vector3{0.5f, 0.5f, 0.5f}));
    // Each axis is clamped to the box on its own: 5 becomes 1, -3 becomes -1 and 0 stays.
    EXPECT_EQ(b.ClosestPoint({5, -3, 0}), (Vector3{1, -1, 0}));
    // The nearest point is (1, 1, 0), so the offsets are 3 and 4 and the squared distance is 9 +
    // 16 = 25.
    EXPECT_EQ(b.SqrDistance({4, 5, 0}), 25.0f);
    EXPECT_EQ(b.SqrDistance({0.5f, 0, 0}), 0.0f);
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds({2.5f, 0, 0}, {2, 2, 2})));
}

TEST(BoundsTest, IntersectRay)
{
    const Bounds box({0, 0, 0}, {2, 2, 2});
    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        float distance;
    };
    // Distances are in world units along the normalised direction, so the ray of length 10 still
    // reports 4, not 0.4. The diagonal ray travels 2 in x and 2 in y to reach the edge, which is
    // the square root of 8, given as bits to be exact.
    const Case cases[] = {
        {"straight in", Ray({0, 0, -5}, {0, 0, 1}), true, 4},
        {"unnormalised direction", Ray({-5, 0, 0}, {10, 0, 0}), true, 4},
        {"diagonal onto an edge", Ray({-3, -3, 0}, {1, 1, 0}), true, FromBits(0x403504f3)},
        {"from inside", Ray({0.5f, 0, 0}, {0, 1, 0}), true, 0},
        {"pointing away", Ray({0, 0, -5}, {0, 0, -1}), false, 0},
        {"passing beside", Ray({0, 3, -5}, {0, 0, 1}), false, 0},
        {"parallel inside the slab", Ray({0.5f, 0.5f, -5}, {0, 0, 1}), true, 4},
        {"parallel outside the slab", Ray({1.5f, 0, -5}, {0, 0, 1}), false, 0},
    };
    for (const Case& c : cases)
    {
        // The start value of -1 matches no expected distance, so a miss has to write 0 and cannot
        // leave the variable untouched.
        float distance = -1;
        EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit) << c.what;
        EXPECT_TRUE(Exactly(distance, c.distance)) << c.what;
        EXPECT_EQ(box.IntersectRay(c.ray), c.hit) << c.what;
    }
}

TEST(RayTest, KeepsItsDirectionNormalised)
{
    Ray ray({1, 1, 1}, {0, 0, 4});
    EXPECT_EQ(ray.direction(), Vector3::forward());
    EXPECT_EQ(ray.GetPoint(2.5f), (Vector3{1, 1, 3.5f}));
    ray.SetDirection({-3, 0, 0});
    EXPECT_EQ(ray.direction(), Vector3::left());
    // A zero direction has no length to divide by. It stays zero and does not become NaN.
    EXPECT_EQ(Ray({0, 0, 0}, {0, 0, 0}).direction(), Vector3::zero());
}

TEST(PlaneTest, SidesDistancesAndRayHits)
{
    const Plane floor(Vector3{0, 2, 0}, Vector3{5, 1, 5});  // y = 1, normal up
    EXPECT_EQ(floor.normal(), Vector3::up());
    // The distance is minus the dot product of normal and point, so a plane through y = 1 facing
    // up has -1. The distance to a point is then its y minus 1.
    EXPECT_EQ(floor.distance(), -1.0f);
    EXPECT_EQ(floor.GetDistanceToPoint({3, 4, -2}), 3.0f);
    EXPECT_TRUE(floor.GetSide({0, 1.5f, 0}));
    // A point on the plane itself does not count as being on the positive side.
    EXPECT_FALSE(floor.GetSide({0, 1, 0}));
    EXPECT_EQ(floor.ClosestPointOnPlane({3, 4, -2}), (Vector3{3, 1, -2}));

    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        float enter;
    };
    // The out value is the signed distance along the ray even when the result is false: a plane 4
    // behind the origin gives -4, while a parallel ray gives 0.
    const Case cases[] = {
        {"down onto it", Ray({0, 5, 0}, {0, -1, 0}), true, 4},
        {"from below", Ray({0, -1, 0}, {0, 1, 0}), true, 2},
        {"pointing away", Ray({0, 5, 0}, {0, 1, 0}), false, -4},
        {"along it", Ray({0, 5, 0}, {1, 0, 0}), false, 0},
    };
    for (const Case& c : cases)
    {
        float enter = 99;
        EXPECT_EQ(floor.Raycast(c.ray, enter), c.hit) << c.what;
        EXPECT_EQ(enter, c.enter) << c.what;
    }

    Plane byPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(byPoints.normal(), Vector3::up());
    EXPECT_EQ(byPoints.distance(), 0.0f);
    // The point order decides which way the plane faces. The normal follows the cross product of
    // second minus first and third minus first, here x cross z, which is -y. With the points at y
    // = 3, the distance becomes +3.
    byPoints.Set3Points({0, 3, 0}, {1, 3, 0}, {0, 3, 1});
    EXPECT_EQ(byPoints.normal(), Vector3::down());
    EXPECT_EQ(byPoints.distance(), 3.0f);
}

TEST(RectTest, EdgesAndOverlaps)
{
    const Rect r = Rect::MinMaxRect(1, 2, 5, 4);
    // The factory takes minimum and maximum corners, while the rectangle stores position and size:
    // 5 - 1 = 4 wide and 4 - 2 = 2 high.
    EXPECT_EQ(r, (Rect{1, 2, 4, 2}));
    EXPECT_EQ(r.center(), (Vector2{3, 3}));
    EXPECT_EQ(r.min(), (Vector2{1, 2}));
    EXPECT_EQ(r.max(), (Vector2{5, 4}));
    EXPECT_TRUE(r.Contains({1, 2}));
    // The minimum edges belong to the rectangle and the maximum edges do not, so two rectangles
    // side by side do not both claim a point on their shared edge.
    EXPECT_FALSE(r.Contains({5, 3}));
    EXPECT_FALSE(r.Contains({3, 4}));
    EXPECT_TRUE(r.Overlaps(Rect{4, 3, 5, 5}));
    EXPECT_FALSE(r.Overlaps(Rect{5, 2, 1, 1}));  // touching edges only
}

}  // namespace
}  // namespace EngineTesting
