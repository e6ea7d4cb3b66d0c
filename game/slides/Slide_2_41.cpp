// Slide 2_41: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_41::layout() {
    static const SlideLayout layout =
        slide(2, 41, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -213}, {-192, 22}, {-128, 22}, {-128, -213}}),
                  polygon({{-128, -213}, {-128, 22}, {-88, 17}, {-48, 8}, {-48, -213}}),
                  polygon({{-48, -213}, {-48, 8}, {-8, 2}, {32, -6}, {32, -213}}),
                  polygon({{32, -213}, {32, -6}, {72, -13}, {112, -21}, {112, -213}}),
                  polygon({{112, -213}, {112, -21}, {192, -26}, {192, -213}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 41)
