// Slide 2_40: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_40::layout() {
    static const SlideLayout layout =
        slide(2, 40, {454, 466, 454, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -213}, {-192, -2}, {192, 22}, {192, -213}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 40)
