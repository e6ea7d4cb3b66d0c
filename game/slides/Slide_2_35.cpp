// Slide 2_35: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_35::layout() {
    static const SlideLayout layout =
        slide(2, 35, {466, 454, 466, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -213}, {-192, -26}, {0, 22}, {0, -213}}),
                  polygon({{0, -213}, {0, 22}, {192, -26}, {192, -213}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 35)
