// Slide 1_25: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_25::layout() {
    static const SlideLayout layout =
        slide(1, 25, {466, 442, 442, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -219}, {-192, -32}, {192, 28}, {192, -219}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 25)
