// Shapes: construction, validation of polygons, and their Box2D form at a scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "physics/physics_internal.h"

namespace engine {

namespace {

// Builds circle, box and polygon shapes and turns them into Box2D geometry at a given scale. The
// create functions check their input, log a refusal and return null, so the constructors can rely
// on good values. Shapes keep their points unscaled and without the offset; scale and offset are
// applied when a Box2D form, an outline or a world point is asked for. Input that passed at scale
// 1 can still collapse at a small scale, so makeCircle and makePolygon check again and report
// failure.
constexpr const char* kTag = "physics";
constexpr int kCircleOutlinePoints = 24;

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string describe(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

/// Twice the signed area (positive for counter-clockwise points, y up).
float twiceSignedArea(const Vec2* points, std::size_t count) {
    // The modulo joins the last point to the first. For (0,0), (1,0), (1,1), (0,1) the cross
    // products are 0, 1, 1 and 0, so the sum is 2 and the area 1. The same points in reverse give
    // -2.
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) sum += points[i].cross(points[(i + 1) % count]);
    return sum;
}

}  // namespace

// --- PhysicsShape ------------------------------------------------------------------

PhysicsShape::PhysicsShape(ShapeType type, const PhysicsMaterial& material, Vec2 offset)
    : _type(type), _material(material), _offset(offset) {}

// The area at scale 1, which getMass multiplies by the scale. The absolute value is needed because
// clockwise points, such as a box's corners, give a negative sum.
float PhysicsShape::getArea() const {
    if (_type == ShapeType::CIRCLE) return kPi * _radius * _radius;
    return std::fabs(twiceSignedArea(_points.data(), _points.size())) * 0.5f;
}

// A shape without a body uses the identity frame, so its outline comes back in its own
// coordinates.
std::vector<Vec2> PhysicsShape::getWorldOutline() const {
    const physics::Frame frame = _body ? _body->_impl->frame(*_body) : physics::Frame{};
    std::vector<Vec2> outline;
    if (_type == ShapeType::CIRCLE) {
        const Vec2 centre = frame.apply(_offset);
        const float radius = _radius * std::fabs(frame.scale.x);
        outline.reserve(kCircleOutlinePoints);
        for (int i = 0; i < kCircleOutlinePoints; ++i) {
            // The 24 points are 15 degrees apart, starting at the body's angle so that the outline
            // turns with it. The first point is not repeated at the end.
            const float a = frame.angle + 2.0f * kPi * static_cast<float>(i) / kCircleOutlinePoints;
            outline.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        }
    } else {
        outline.reserve(_points.size());
        for (Vec2 p : _points) outline.push_back(frame.apply(p + _offset));
    }
    return outline;
}

// --- circles, boxes, polygons ---------------------------------------------------------

PhysicsShapeCircle::PhysicsShapeCircle(float radius, const PhysicsMaterial& material, Vec2 offset)
    : PhysicsShape(ShapeType::CIRCLE, material, offset) {
    _radius = radius;
}

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, Vec2 offset) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(radius > 0.0f) || !std::isfinite(radius) || !finite(offset)) {
        logError(kTag, "refused circle shape: the radius " + std::to_string(radius) +
                           " is not a positive number (or the offset is not finite)");
        return nullptr;
    }
    auto* shape = new (std::nothrow) PhysicsShapeCircle(radius, material, offset);
    if (shape) shape->autorelease();
    return shape;
}

PhysicsShapeBox::PhysicsShapeBox(Size size, const PhysicsMaterial& material, Vec2 offset)
    : PhysicsShape(ShapeType::BOX, material, offset) {
    const float hx = size.width * 0.5f;
    const float hy = size.height * 0.5f;
    // The corners run clockwise with y up; makePolygon turns them round for Box2D when the scale
    // does not mirror them.
    _points = {Vec2(-hx, -hy), Vec2(-hx, hy), Vec2(hx, hy), Vec2(hx, -hy)};
}

PhysicsShapeBox* PhysicsShapeBox::create(Size size, const PhysicsMaterial& material, Vec2 offset) {
    if (!(size.width > 0.0f) || !(size.height > 0.0f) || !std::isfinite(size.width) ||
        !std::isfinite(size.height) || !finite(offset)) {
        logError(kTag, "refused box shape: the size " + std::to_string(size.width) + " x " +
                           std::to_string(size.height) + " has no area (or the offset is not finite)");
        return nullptr;
    }
    auto* shape = new (std::nothrow) PhysicsShapeBox(size, material, offset);
    if (shape) shape->autorelease();
    return shape;
}

PhysicsShapePolygon::PhysicsShapePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                         Vec2 offset)
    : PhysicsShape(ShapeType::POLYGON, material, offset) {
    // Copies the points, so the caller's array need not outlive the call. The count and pointer
    // must already have passed validate().
    _points.assign(points, points + count);
}

// Returns an empty string for a usable polygon, else a text for the first problem found. The order
// matters: the count and pointer are checked before the array is read, and non-finite points are
// refused before the distance test, where NaN would slip through.
std::string PhysicsShapePolygon::validate(const Vec2* points, int count) {
    if (count < 3 || count > kMaxVertices)
        return "a polygon needs 3 to " + std::to_string(kMaxVertices) + " points, got " + std::to_string(count);
    if (!points) return "no points given";
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i)
        if (!finite(points[i])) return "point " + std::to_string(i) + " is not a finite number";

    // Closer than the solver's weld distance counts as the same point.
    const float minDistance = physics::kMinLength * physics::kPtm;
    // Compares all pairs, not just neighbours, so a path that comes back to an earlier point is
    // caught as well.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (points[i].distance(points[j]) < minDistance)
                return "points " + std::to_string(i) + " and " + std::to_string(j) + " are the same point " +
                       describe(points[i]);

    const float area2 = twiceSignedArea(points, n);
    // The limit is converted from square metres to square points: 1e-6 x 32 x 32 = 0.001024. The
    // negated form also refuses a NaN area.
    if (!(std::fabs(area2) * 0.5f >= physics::kMinArea * physics::kPtm * physics::kPtm))
        return "the polygon has no area (its points lie on one line)";
    const float orientation = area2 > 0.0f ? 1.0f : -1.0f;

    // Convex and simple: every other point lies strictly on the inner side of
    // every edge (this also refuses a star whose turns all go the same way).
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i];
        const Vec2 edge = points[(i + 1) % n] - a;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const Vec2 d = points[j] - a;
            // The orientation makes the inner side positive for both windings, so callers may list
            // points either way round.
            const float side = edge.cross(d) * orientation;
            // Dividing the cross product by both lengths gives the sine of the angle, so the 1e-5
            // limit does not depend on the polygon's size. For edge (100, 0) and d (50, 0.0001),
            // side is 0.01 and the limit 0.05, so the points count as one line.
            const float scale = edge.length() * d.length();
            if (std::fabs(side) <= 1e-5f * scale)
                return "points " + std::to_string(i) + ", " + std::to_string((i + 1) % n) + " and " +
                       std::to_string(j) + " lie on one line " + describe(a) + " " +
                       describe(points[(i + 1) % n]) + " " + describe(points[j]);
            // For (0,0), (4,0), (1,1), (0,4) the edge from point 1 to point 2 is (-3, 1), and
            // point 3 gives side -12 + 4 = -8, so the dent is refused.
            if (side < 0.0f)
                return "the polygon is not convex: point " + std::to_string(j) + " " + describe(points[j]) +
                       " lies outside the edge from point " + std::to_string(i) + " to point " +
                       std::to_string((i + 1) % n);
        }
    }
    return {};
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 Vec2 offset) {
    std::string problem = validate(points, count);
    // Checked only when the points passed, so the log names the first problem.
    if (problem.empty() && !finite(offset)) problem = "the offset is not finite";
    if (!problem.empty()) {
        logError(kTag, "refused polygon shape: " + problem);
        return nullptr;
    }
    auto* shape = new (std::nothrow) PhysicsShapePolygon(points, count, material, offset);
    if (shape) shape->autorelease();
    return shape;
}

// --- Box2D forms -----------------------------------------------------------------------

namespace physics {

Pose nodePose(const Node& node) {
    const Size size = node.getContentSize();
    Pose pose;
    // The middle of the content box goes through the node's whole world transform. For a 100 x 40
    // node the local point is (50, 20).
    pose.centre = node.getNodeToWorldTransform().apply(Vec2(size.width * 0.5f, size.height * 0.5f));
    pose.rotation = node.getWorldRotation();
    pose.scale = node.getWorldScale();
    return pose;
}

// Scale comes first, then rotation, then the move. Box2D gets vertices that are already scaled and
// rotates them itself, so another order would disagree with the solver under uneven scale. At
// position (100, 100), angle 90 degrees and scale 2, the point (10, 0) lands on (100, 120).
Vec2 Frame::apply(Vec2 local) const {
    const float x = local.x * scale.x;
    const float y = local.y * scale.y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vec2(position.x + c * x - s * y, position.y + s * x + c * y);
}

// The radius follows the x scale alone, since a Box2D circle cannot become an ellipse. The offset
// keeps the sign of both scales, so mirroring moves the circle to the other side. `out` is written
// even when the result is false.
bool makeCircle(const PhysicsShape& shape, Vec2 scale, b2CircleShape& out) {
    const float radius = shape.getRadius() * std::fabs(scale.x);
    const Vec2 offset = shape.getOffset();
    out.m_radius = radius / kPtm;
    out.m_p = toB2(Vec2(offset.x * scale.x, offset.y * scale.y));
    return std::isfinite(out.m_radius) && out.m_radius >= kMinLength && std::isfinite(out.m_p.x) &&
           std::isfinite(out.m_p.y);
}

// Fills the polygon's fields directly instead of calling b2PolygonShape::Set, so it must itself
// provide counter-clockwise vertices, outward unit normals and the centroid. On false, `out` may
// be partly written and must not be used.
bool makePolygon(const PhysicsShape& shape, Vec2 scale, b2PolygonShape& out) {
    const std::vector<Vec2>& points = shape.getPoints();
    const int n = static_cast<int>(points.size());
    // Also keeps the loops below inside the fixed array `v`.
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    const Vec2 offset = shape.getOffset();
    b2Vec2 v[b2_maxPolygonVertices];
    for (int i = 0; i < n; ++i) {
        // The offset is added before scaling, as in getWorldOutline, so the outline and the
        // solver's shape coincide.
        const Vec2 p = points[static_cast<std::size_t>(i)] + offset;
        v[i] = toB2(Vec2(p.x * scale.x, p.y * scale.y));
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
    }
    float area2 = 0.0f;
    for (int i = 0; i < n; ++i) area2 += b2Cross(v[i], v[(i + 1) % n]);
    // A 32 x 32 box at scale 1 gives area2 = -2 and is reversed; mirrored in x it gives +2 and
    // stays as it is.
    if (!(std::fabs(area2) * 0.5f >= kMinArea)) return false;
    // Box2D wants counter-clockwise points; a clockwise polygon (or a mirrored
    // one) is the same polygon read backwards.
    if (area2 < 0.0f) std::reverse(v, v + n);

    out.m_count = n;
    out.m_radius = b2_polygonRadius;
    b2Vec2 centroid(0.0f, 0.0f);
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const b2Vec2 edge = v[(i + 1) % n] - v[i];
        // Uneven scale can shrink one edge below the limit while the area is still large enough.
        if (edge.Length() < kMinLength) return false;
        out.m_vertices[i] = v[i];
        // For counter-clockwise points this turns the edge outward: the bottom edge (1, 0) gets
        // the normal (0, -1).
        out.m_normals[i] = b2Cross(edge, 1.0f);
        out.m_normals[i].Normalize();
        // Centroid of the fan of triangles from the first point.
        if (i >= 1 && i + 1 < n) {
            const b2Vec2 e1 = v[i] - v[0];
            const b2Vec2 e2 = v[i + 1] - v[0];
            const float triangle = 0.5f * b2Cross(e1, e2);
            area += triangle;
            // A triangle's centroid relative to v[0] is (e1 + e2) / 3, weighted here by its area.
            // For a unit square the two halves add up to (0.5, 0.5).
            centroid += (triangle / 3.0f) * (e1 + e2);
        }
    }
    // The area cannot be zero here: tiny polygons were refused above and the order was made
    // counter-clockwise.
    out.m_centroid = v[0] + (1.0f / area) * centroid;
    return true;
}

}  // namespace physics

}  // namespace engine
