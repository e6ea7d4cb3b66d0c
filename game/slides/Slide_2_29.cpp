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
              {polygon({{-192, -204}, {-192, -17}, {-154, -11}, {-115, -6}, {-115, -204}}),
                  polygon({{-115, -204}, {-115, -6}, {-77, -2}, {-38, 2}, {-38, -204}}),
                  polygon({{-38, -204}, {-38, 2}, {0, 5}, {39, 8}, {39, -204}}),
                  polygon({{39, -204}, {39, 8}, {77, 10}, {116, 12}, {116, -204}}),
                  polygon({{116, -204}, {116, 12}, {192, 13}, {192, -204}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 29)
