// Slide 2_12: 2 static obstacles, 1 twinkling obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_12::layout() {
    static const SlideLayout layout =
        slide(2, 12, {466, 454, 466, 406},
              // pieces, in creation order
              {staticObstacle(WHITE, 239, 425),
                  staticObstacle(WHITE, 239, 367),
                  twinklingObstacle(ORANGE, 239, 297),
                  candy(335, 297)},
              // animated pieces
              {3},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -207}, {-192, 16}, {-32, 4}, {-32, -207}}),
                  polygon({{-32, -207}, {-32, -8}, {192, -20}, {192, -207}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 12)
