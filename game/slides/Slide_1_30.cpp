// Slide 1_30: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_30::layout() {
    static const SlideLayout layout =
        slide(1, 30, {394, 382, 382, 274},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -207}, {-192, 4}, {0, 16}, {0, -207}}),
                  polygon({{0, -207}, {0, 16}, {192, -20}, {192, -207}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 30)
