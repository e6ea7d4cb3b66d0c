/*
 * Derives the ground picture's height and the slide position of its vertices from the floor
 * polygons.
 */
#include "slides/SlideLayout.h"

#include <cmath>

#include "core/GameConstants.h"

float SlideLayout::floorBottom() const {
    float bottom = 0.0f;
    for (int i = 0; i < floorCount; ++i)
        for (int v = 0; v < floor[i].count; ++v) bottom = std::fmin(bottom, floor[i].vertices[v].y);
    return bottom;
}

// Slide 1_02 has its bottom at -283, so its picture is 2 * (283 - 185) = 196 points high.
float SlideLayout::groundHeight() const { return 2.0f * (-floorBottom() - 185.0f); }

engine::Vec2 SlideLayout::toSlide(engine::Vec2 vertex) const {
    return {DESIGN_SIZE.width * 0.5f + vertex.x, GROUND_LINE_Y + groundHeight() * 0.5f + vertex.y};
}
