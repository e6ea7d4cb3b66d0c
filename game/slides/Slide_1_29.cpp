// Slide 1_29: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_29::layout() {
    static const SlideLayout layout =
        slide(1, 29, {298, 322, 346, 370},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, -14}, {192, 10}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 29)
