// Slide 2_01: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_01::layout() {
    static const SlideLayout layout =
        slide(2, 1, {466, 466, 466, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -233}, {-192, 41}, {192, 41}, {192, -233}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 01)
