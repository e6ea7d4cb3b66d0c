// Slide 2_02: 1 twinkling obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_02::layout() {
    static const SlideLayout layout =
        slide(2, 2, {442, 442, 442, 442},
              // pieces, in creation order
              {twinklingObstacle(ORANGE, 47, 283, LEANED),
                  candy(134, 283)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -284}, {-192, -10}, {5, -10}, {5, -284}}),
                  polygon({{5, -284}, {5, 92}, {91, 92}, {91, -284}}),
                  polygon({{91, -284}, {91, -95}, {192, -95}, {192, -284}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 02)
