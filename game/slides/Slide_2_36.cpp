// Slide 2_36: 1 static obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_36::layout() {
    static const SlideLayout layout =
        slide(2, 36, {466, 286, 322, 466},
              // pieces, in creation order
              {staticObstacle(ORANGE, -1, 160),
                  candy(-1, 438)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 36)
