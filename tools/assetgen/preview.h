#pragma once
// preview.png: every common frame at 2x on a labelled grid, each slide that
// has a layout as a mock screen (sky, clouds, ground, pieces), and the HUD and
// dialogs put together, for people to look at.

#include <string>
#include <vector>

#include "draw.h"
#include "slides/SlideLayout.h"

namespace assetgen {

struct PreviewSlide {
    const SlideLayout* layout = nullptr;
    FrameArt ground;
};

bool writePreview(const std::string& path, const std::vector<FrameArt>& common, const std::vector<PreviewSlide>& slides,
                  std::string& error);

}  // namespace assetgen
