// Slide 1_06: 1 static obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_06::layout() {
    static const SlideLayout layout =
        slide(1, 6, {466, 454, 466, 466},
              // pieces, in creation order
              {staticObstacle(ORANGE, 143, 307, LEANED)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -243}, {-192, 4}, {-96, 4}, {-96, -243}}),
                  polygon({{-96, -243}, {-96, -20}, {48, -20}, {48, -243}}),
                  polygon({{48, -243}, {48, -20}, {192, 52}, {192, -243}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 06)
