// Slide 2_04: 3 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_04::layout() {
    static const SlideLayout layout =
        slide(2, 4, {454, 454, 454, 454},
              // pieces, in creation order
              {staticObstacle(WHITE, -9, 413),
                  staticObstacle(WHITE, 239, 413),
                  staticObstacle(WHITE, 181, 413),
                  candy(335, 413)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -202}, {-192, 11}, {192, 11}, {192, -202}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 04)
