#pragma once
// What every SDL platform starts and stops the same way: SDL itself, the
// device's locales, PNG loading, the sound backend and the text measurer.

#include <string>

namespace engine::sdl {

/// SDL's events and timer, SDL's preferred locales for Device, PNG loading and
/// the SDL_mixer sound backend (the silent one, said once, when there is no
/// audio device). False (with a message) when SDL itself cannot start.
bool startSystem(const std::string& appName);

/// The running scene and the view, the view factory, the sound backend (back
/// to silent), the text measurer, the fonts, PNG loading and SDL.
void stopSystem();

/// The text measurer that uses the real fonts (the font list must be set).
void installTextMeasurer();

}  // namespace engine::sdl
