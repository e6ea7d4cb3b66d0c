#pragma once
// The platform's fonts for text: the measurer that labels and text layout
// use, with the font files the platform has for a list of families.

#include <string>
#include <vector>

namespace engine::platform {

/// Installs the text measurer with the platform's fonts for `fontFamilies`
/// (tools and tests that draw offscreen without installing the platform).
/// Safe to call again.
void installTextMeasurer(const std::vector<std::string>& fontFamilies);
/// The same with the families of the installed configuration.
void installTextMeasurer();

}  // namespace engine::platform
