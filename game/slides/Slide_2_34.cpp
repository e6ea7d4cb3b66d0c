// Slide 2_34: 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_34::layout() {
    static const SlideLayout layout =
        slide(2, 34, {274, 286, 466, 466},
              // pieces, in creation order
              {candy(287, 438)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 34)
