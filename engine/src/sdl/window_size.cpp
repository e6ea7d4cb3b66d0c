// The size of a new window on a desktop.

#include <algorithm>
#include <cmath>

#include "engine/window_input.h"

namespace engine::desktop {

Size chooseWindowSize(Size usable, Size design) {
    if (usable.width <= 0 || usable.height <= 0) usable = kPhoneScreenPixels;
    if (design.width <= 0 || design.height <= 0) design = kDefaultDesignSize;
    // The design's shape at about 80% of the usable height, narrowed to fit a narrow screen.
    float h = std::round(usable.height * 0.8f);
    float w = std::round(h * design.width / design.height);
    if (w > usable.width) {
        w = std::floor(usable.width);
        h = std::floor(w * design.height / design.width);
    }
    return Size(std::max(1.0f, w), std::max(1.0f, h));
}

}  // namespace engine::desktop
