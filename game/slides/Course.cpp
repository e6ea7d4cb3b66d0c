// The slides given in full; the rest of the two courses is still to be designed.
#include "slides/Course.h"

#include <array>
#include <initializer_list>

namespace {

FloorPolygon poly(std::initializer_list<engine::Vec2> v) {
    FloorPolygon p;
    for (engine::Vec2 q : v) p.vertices[p.count++] = q;
    return p;
}

PieceLayout obstacle(ObstacleType look, float x, float y, bool leaned = false) {
    PieceLayout p;
    p.kind = PieceKind::STATIC_OBSTACLE;
    p.look = look;
    p.leaned = leaned;
    p.centre = {x, y};
    return p;
}

PieceLayout candy(float x, float y) {
    PieceLayout p;
    p.kind = PieceKind::CANDY;
    p.centre = {x, y};
    return p;
}

SlideLayout slide(int level, int number, std::array<float, 4> clouds, std::initializer_list<PieceLayout> pieces,
                  std::initializer_list<FloorPolygon> floor, std::initializer_list<int> animated = {}) {
    SlideLayout s;
    s.level = level;
    s.number = number;
    for (int i = 0; i < 4; ++i) s.cloudBottoms[i] = clouds[static_cast<std::size_t>(i)];
    for (const PieceLayout& p : pieces) s.pieces[s.pieceCount++] = p;
    for (const FloorPolygon& f : floor) s.floor[s.floorCount++] = f;
    for (int a : animated) s.animated[s.animatedCount++] = a;
    return s;
}

const std::array<SlideLayout, 10>& given() {
    static const std::array<SlideLayout, 10> slides = [] {
        PieceLayout twinkle;
        twinkle.kind = PieceKind::TWINKLING_OBSTACLE;
        twinkle.look = OBSTACLE_TYPE_ORANGE;
        twinkle.leaned = true;
        twinkle.centre = {47, 283};
        PieceLayout rotate;
        rotate.kind = PieceKind::ROTATING_OBSTACLE;
        rotate.look = OBSTACLE_TYPE_ORANGE;
        rotate.rotation = ROTATION_TYPE_ANTICLOCKWISE;
        rotate.centre = {335, 270};
        PieceLayout up;
        up.kind = PieceKind::MOVING_OBSTACLE;
        up.look = OBSTACLE_TYPE_ORANGE;
        up.direction = MOVING_DIRECTION_UP;
        up.distance = 58;
        up.centre = {143, 212};
        PieceLayout down = up;
        down.look = OBSTACLE_TYPE_WHITE;
        down.direction = MOVING_DIRECTION_DOWN;
        down.centre = {335, 307};
        PieceLayout flag;
        flag.kind = PieceKind::FLAG;
        flag.centre = {288, 296};
        const FloorPolygon flat121 = poly({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}});
        return std::array<SlideLayout, 10>{
            slide(1, 1, {466, 466, 466, 466}, {}, {poly({{-192, -232}, {-192, 41}, {192, 41}, {192, -232}})}),
            slide(1, 2, {466, 466, 442, 466}, {candy(239, 414)},
                  {poly({{-192, -283}, {-192, -10}, {-105, -10}, {-105, -283}}),
                   poly({{-105, -283}, {-105, -10}, {-1, 92}, {187, 92}, {187, -283}})}),
            slide(1, 4, {346, 334, 346, 334},
                  {obstacle(OBSTACLE_TYPE_ORANGE, -11, 305), obstacle(OBSTACLE_TYPE_WHITE, 47, 293),
                   obstacle(OBSTACLE_TYPE_ORANGE, 239, 305), candy(143, 305)},
                  {flat121}),
            slide(1, 24, {454, 454, 442, 442},
                  {obstacle(OBSTACLE_TYPE_WHITE, -1, 285), obstacle(OBSTACLE_TYPE_WHITE, 57, 285),
                   obstacle(OBSTACLE_TYPE_ORANGE, 115, 273), obstacle(OBSTACLE_TYPE_WHITE, 197, 285, true),
                   candy(308, 285)},
                  {flat121}),
            slide(1, 31, {274, 382, 382, 382}, {flag},
                  {poly({{-192, -240}, {-192, -53}, {5, -53}, {5, -240}}),
                   poly({{5, -240}, {5, 49}, {192, 49}, {192, -240}})}),
            slide(2, 1, {466, 466, 466, 466}, {}, {poly({{-192, -233}, {-192, 41}, {192, 41}, {192, -233}})}),
            slide(2, 2, {442, 442, 442, 442}, {twinkle, candy(134, 283)},
                  {poly({{-192, -284}, {-192, -10}, {5, -10}, {5, -284}}),
                   poly({{5, -284}, {5, 92}, {91, 92}, {91, -284}}),
                   poly({{91, -284}, {91, -95}, {192, -95}, {192, -284}})},
                  {1}),
            slide(2, 18, {406, 406, 406, 406},
                  {obstacle(OBSTACLE_TYPE_WHITE, 143, 154), obstacle(OBSTACLE_TYPE_WHITE, 143, 212),
                   obstacle(OBSTACLE_TYPE_ORANGE, 143, 270), rotate, candy(239, 183)},
                  {flat121}, {4}),
            slide(2, 26, {406, 406, 406, 406},
                  {obstacle(OBSTACLE_TYPE_WHITE, 143, 154), up, obstacle(OBSTACLE_TYPE_ORANGE, 335, 365), down},
                  {flat121}, {2, 4}),
            slide(2, 43, {298, 382, 382, 382}, {flag},
                  {poly({{-192, -240}, {-192, -53}, {5, -53}, {5, -240}}),
                   poly({{5, -240}, {5, 49}, {192, 49}, {192, -240}})}),
        };
    }();
    return slides;
}

}  // namespace

const SlideLayout* courseSlideLayout(int level, int number) {
    for (const SlideLayout& s : given())
        if (s.level == level && s.number == number) return &s;
    return nullptr;
}
