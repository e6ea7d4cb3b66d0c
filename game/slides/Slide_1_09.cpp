// Slide 1_09: 1 static obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_09::layout() {
    static const SlideLayout layout =
        slide(1, 9, {346, 346, 286, 334},
              // pieces, in creation order
              {staticObstacle(ORANGE, 95, 166),
                  candy(-1, 166)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -195}, {-192, -8}, {0, -8}, {0, -195}}),
                  polygon({{0, -195}, {0, -8}, {192, 4}, {192, -195}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 09)
