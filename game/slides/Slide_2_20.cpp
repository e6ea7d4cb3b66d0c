// Slide 2_20: 1 static obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_20::layout() {
    static const SlideLayout layout =
        slide(2, 20, {250, 418, 418, 454},
              // pieces, in creation order
              {staticObstacle(ORANGE, 258, 252),
                  candy(258, 309)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 20)
