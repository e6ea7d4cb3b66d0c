#pragma once
// The values of one slide of a course, as plain data: its ceiling, its
// pieces, its floor. The slide classes build from them, and the asset
// generator draws each ground picture from the same floor, so that what
// collides is what shows.

#include "core/GameDefines.h"
#include "engine/math.h"

enum class PieceKind {
    STATIC_OBSTACLE,
    MOVING_OBSTACLE,
    ROTATING_OBSTACLE,
    TWINKLING_OBSTACLE,
    CANDY,
    FLAG,
};

struct PieceLayout {
    PieceKind kind = PieceKind::CANDY;
    ObstacleType look = OBSTACLE_TYPE_WHITE;              ///< obstacles only
    ObstacleMovingDirection direction = MOVING_DIRECTION_RIGHT;  ///< moving only
    float distance = 0.0f;                                ///< moving only, points
    ObstacleRotationType rotation = ROTATION_TYPE_CLOCKWISE;    ///< rotating only
    bool leaned = false;
    engine::Vec2 centre;  ///< slide coordinates
};

/// A convex floor polygon, clockwise: up the left side, along the top, down the right.
/// Vertices relative to the centre of the ground picture.
struct FloorPolygon {
    static constexpr int kMaxVertices = 5;
    int count = 0;
    engine::Vec2 vertices[kMaxVertices];
};

struct SlideLayout {
    static constexpr int kMaxPieces = 5;
    static constexpr int kMaxFloorPolygons = 5;

    int level = 0;
    int number = 0;
    /// Bottom edges of clouds 1 to 4 (columns at x = -1, 95, 191, 287).
    float cloudBottoms[4] = {};
    int pieceCount = 0;
    PieceLayout pieces[kMaxPieces];
    /// 1-based piece numbers that runAnimation and stopAnimation reach, in order.
    int animatedCount = 0;
    int animated[kMaxPieces] = {};
    int floorCount = 0;
    FloorPolygon floor[kMaxFloorPolygons];

    int id() const { return level * 100 + number; }
    /// The common flat bottom of the floor polygons, relative to the picture's centre.
    float floorBottom() const;
    /// Height of the ground picture in points: 2 x (|bottom| - 185).
    float groundHeight() const;
    /// A floor vertex in slide coordinates: (192 + x, 119 + h/2 + y).
    engine::Vec2 toSlide(engine::Vec2 vertex) const;
};

inline constexpr float SLIDE_CLOUD_COLUMN_X[4] = {-1.0f, 95.0f, 191.0f, 287.0f};
