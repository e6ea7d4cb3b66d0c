// Slide 1_17: 2 static obstacles, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_17::layout() {
    static const SlideLayout layout =
        slide(1, 17, {274, 370, 370, 370},
              // pieces, in creation order
              {staticObstacle(WHITE, 239, 154),
                  staticObstacle(ORANGE, 239, 212),
                  candy(143, 342),
                  candy(301, 212)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 17)
