#pragma once
// What every SDL platform starts and stops the same way: SDL itself, the
// device's locales, PNG loading and the text measurer. The sound effects'
// backend is each platform's own (platform/*/audio.cpp); this only puts the
// silent one back at the end.

#include <string>

namespace engine::sdl {

/// SDL's events and timer, SDL's preferred locales for Device and PNG
/// loading. False (with a message) when SDL itself cannot start.
bool startSystem(const std::string& appName);

/// The running scene and the view, the view factory, the sound backend (back
/// to silent), the text measurer, the fonts, PNG loading and SDL.
void stopSystem();

/// The text measurer that uses the real fonts (the font list must be set).
void installTextMeasurer();

}  // namespace engine::sdl
