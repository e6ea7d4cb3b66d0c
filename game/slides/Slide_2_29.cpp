// Slide 2_29: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_29::layout() {
    static const SlideLayout layout =
        slide(2, 29, {334, 382, 430, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -213}, {-192, -26}, {-154, -16}, {-115, -8}, {-115, -213}}),
                  polygon({{-115, -213}, {-115, -8}, {-77, 0}, {-38, 6}, {-38, -213}}),
                  polygon({{-38, -213}, {-38, 6}, {0, 12}, {39, 16}, {39, -213}}),
                  polygon({{39, -213}, {39, 16}, {77, 20}, {116, 22}, {116, -213}}),
                  polygon({{116, -213}, {116, 22}, {192, 22}, {192, -213}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 29)
