// Slide 2_19: 3 static obstacles.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_19::layout() {
    static const SlideLayout layout =
        slide(2, 19, {406, 406, 406, 406},
              // pieces, in creation order
              {staticObstacle(ORANGE, 143, 154),
                  staticObstacle(WHITE, 143, 212),
                  staticObstacle(WHITE, 239, 212)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 19)
