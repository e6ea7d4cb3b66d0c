/*
 * Assembles a SlideLayout by value from nested calls, so that a slide unit reads as a table. The
 * piece helpers and polygon() produce the parts, and slide() copies them into the layout's fixed
 * arrays, keeping their order and ignoring entries beyond the capacity.
 */
#pragma once
// Small helpers that let a slide unit write its layout in a line per piece:
// kind, look, parameters and centre.

#include <initializer_list>

#include "slides/SlideLayout.h"

namespace course {

// Fields not set here keep PieceLayout's defaults; CourseSlide::createPiece() reads only look and
// leaned for this kind.
inline PieceLayout staticObstacle(ObstacleType look, float x, float y, bool leaned = false) {
    PieceLayout p;
    p.kind = PieceKind::STATIC_OBSTACLE;
    p.look = look;
    p.leaned = leaned;
    p.centre = {x, y};
    return p;
}

inline PieceLayout movingObstacle(ObstacleType look, ObstacleMovingDirection direction, float distance, float x,
                                  float y) {
    PieceLayout p;
    p.kind = PieceKind::MOVING_OBSTACLE;
    p.look = look;
    p.direction = direction;
    p.distance = distance;
    p.centre = {x, y};
    return p;
}

inline PieceLayout rotatingObstacle(ObstacleType look, ObstacleRotationType rotation, float x, float y) {
    PieceLayout p;
    p.kind = PieceKind::ROTATING_OBSTACLE;
    p.look = look;
    p.rotation = rotation;
    p.centre = {x, y};
    return p;
}

inline PieceLayout twinklingObstacle(ObstacleType look, float x, float y, bool leaned = false) {
    PieceLayout p;
    p.kind = PieceKind::TWINKLING_OBSTACLE;
    p.look = look;
    p.leaned = leaned;
    p.centre = {x, y};
    return p;
}

inline PieceLayout candy(float x, float y) {
    PieceLayout p;
    p.kind = PieceKind::CANDY;
    p.centre = {x, y};
    return p;
}

inline PieceLayout flag(float x, float y) {
    PieceLayout p;
    p.kind = PieceKind::FLAG;
    p.centre = {x, y};
    return p;
}

/// A floor polygon, vertices relative to the ground picture's centre.
inline FloorPolygon polygon(std::initializer_list<engine::Vec2> vertices) {
    // Vertices beyond kMaxVertices are ignored: a sixth would be left out and the outline would
    // close from the fifth back to the first.
    FloorPolygon p;
    for (engine::Vec2 v : vertices)
        if (p.count < FloorPolygon::kMaxVertices) p.vertices[p.count++] = v;
    return p;
}

// Groups the four heights, left to right, so that a call can write them as {466, 466, 442, 466}.
// Constant whole numbers convert to float inside the braces; an int variable would be rejected as
// narrowing.
struct Clouds {
    float y1, y2, y3, y4;
};

inline SlideLayout slide(int level, int number, Clouds clouds, std::initializer_list<PieceLayout> pieces,
                         std::initializer_list<int> animated, std::initializer_list<FloorPolygon> floor) {
    SlideLayout s;
    s.level = level;
    s.number = number;
    s.cloudBottoms[0] = clouds.y1;
    s.cloudBottoms[1] = clouds.y2;
    s.cloudBottoms[2] = clouds.y3;
    s.cloudBottoms[3] = clouds.y4;
    for (const PieceLayout& p : pieces)
        if (s.pieceCount < SlideLayout::kMaxPieces) s.pieces[s.pieceCount++] = p;
    // These are 1-based positions in the pieces list, not indexes: {2} means the second piece.
    // Inserting a piece before it shifts the number that is needed.
    for (int a : animated)
        if (s.animatedCount < SlideLayout::kMaxPieces) s.animated[s.animatedCount++] = a;
    for (const FloorPolygon& f : floor)
        if (s.floorCount < SlideLayout::kMaxFloorPolygons) s.floor[s.floorCount++] = f;
    return s;
}

// Short names for the slide units, which import this namespace. LEANED stands in for a bare true
// as the last argument of staticObstacle() and twinklingObstacle().
constexpr ObstacleType WHITE = OBSTACLE_TYPE_WHITE;
constexpr ObstacleType ORANGE = OBSTACLE_TYPE_ORANGE;
constexpr ObstacleMovingDirection RIGHT = MOVING_DIRECTION_RIGHT;
constexpr ObstacleMovingDirection UP = MOVING_DIRECTION_UP;
constexpr ObstacleMovingDirection DOWN = MOVING_DIRECTION_DOWN;
constexpr ObstacleRotationType CLOCKWISE = ROTATION_TYPE_CLOCKWISE;
constexpr ObstacleRotationType ANTICLOCKWISE = ROTATION_TYPE_ANTICLOCKWISE;
constexpr bool LEANED = true;

}  // namespace course
