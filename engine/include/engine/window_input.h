#pragma once
// The geometry of a window and of its input, for the SDL front end, the
// tools and the tests: the window's size on a desktop, window coordinates in
// pixels and design points, and where a key press taps. No SDL header leaks
// through here.

#include "engine/math.h"
#include "engine/view.h"

namespace engine {

class Node;

namespace desktop {

/// The window size, in screen coordinates, for a desktop whose usable area is
/// `usable`: the shape of the design size `design` (points), about 80% of the
/// usable height, never larger than the usable area.
Size chooseWindowSize(Size usable, Size design);

/// A point in window coordinates (what mouse events report) in design points:
/// window coordinates -> output pixels (they differ on high-DPI screens) ->
/// the viewport's mapping.
Vec2 windowToDesign(Vec2 windowPoint, Size windowSize, const Viewport& viewport);
/// The same point in output pixels of the frame.
Vec2 windowToPixel(Vec2 windowPoint, Size windowSize, const Viewport& viewport);

/// Where a key press taps: a design point inside the visible area that no
/// widget of `root` that takes touches covers (the bottom middle when it
/// is free, else the first free one of a few other candidates).
Vec2 findFreeTapPoint(const Node* root, const Viewport& viewport);

}  // namespace desktop
}  // namespace engine
