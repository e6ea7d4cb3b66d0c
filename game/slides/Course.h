#pragma once
// The two courses as data.

#include "slides/SlideLayout.h"

/// The layout of slide `number` (1-based) of `level`; null out of range or not built yet.
const SlideLayout* courseSlideLayout(int level, int number);
