// Slide 2_24: 1 static obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_24::layout() {
    static const SlideLayout layout =
        slide(2, 24, {430, 466, 454, 466},
              // pieces, in creation order
              {staticObstacle(WHITE, 28, 280)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -198}, {-192, -11}, {0, -11}, {0, -198}}),
                  polygon({{0, -198}, {0, -11}, {192, 7}, {192, -198}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 24)
