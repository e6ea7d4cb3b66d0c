// Slide 1_07: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_07::layout() {
    static const SlideLayout layout =
        slide(1, 7, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -243}, {-192, 52}, {-96, 52}, {-96, -243}}),
                  polygon({{-96, -243}, {-96, 16}, {0, 16}, {0, -243}}),
                  polygon({{0, -243}, {0, -20}, {96, -20}, {96, -243}}),
                  polygon({{96, -243}, {96, -56}, {192, -56}, {192, -243}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 07)
