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
              {polygon({{-192, -225}, {-192, 34}, {-128, 34}, {-128, -225}}),
                  polygon({{-128, -225}, {-128, 34}, {-88, 26}, {-48, 13}, {-48, -225}}),
                  polygon({{-48, -225}, {-48, 13}, {-8, 4}, {32, -8}, {32, -225}}),
                  polygon({{32, -225}, {32, -8}, {72, -18}, {112, -30}, {112, -225}}),
                  polygon({{112, -225}, {112, -30}, {192, -38}, {192, -225}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 41)
