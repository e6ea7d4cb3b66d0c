// Slide 1_11: 1 static obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_11::layout() {
    static const SlideLayout layout =
        slide(1, 11, {466, 466, 274, 262},
              // pieces, in creation order
              {staticObstacle(ORANGE, 95, 160),
                  candy(95, 438)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 11)
