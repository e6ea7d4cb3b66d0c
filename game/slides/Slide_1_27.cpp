// Slide 1_27: 2 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_27::layout() {
    static const SlideLayout layout =
        slide(1, 27, {454, 454, 466, 466},
              // pieces, in creation order
              {staticObstacle(WHITE, 191, 300),
                  staticObstacle(ORANGE, 191, 242),
                  candy(287, 300)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 27)
