#include "audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine::sdl {

int mixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void panningLevels(float pan, Uint8& left, Uint8& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Centre plays both sides fully; a side pan lowers only the other side.
    left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
}

std::unique_ptr<MixerBackend> MixerBackend::open(std::string& whyNot) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = std::string("no audio system: ") + SDL_GetError();
        return nullptr;
    }
    // MP3 comes built into SDL_mixer; Mix_Init only loads optional decoders.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        whyNot = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Several effects at once (jumps, candies, the end of a level can overlap).
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerBackend>(new MixerBackend());
}

MixerBackend::~MixerBackend() {
    Mix_HaltChannel(-1);
    for (auto& [path, c] : _chunks)
        if (c) Mix_FreeChunk(c);
    _chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerBackend::chunk(const std::string& fullPath) {
    if (auto it = _chunks.find(fullPath); it != _chunks.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(fullPath.c_str());
    if (!c) logError("audio", "cannot load sound " + fullPath + ": " + Mix_GetError());
    _chunks.emplace(fullPath, c);
    return c;
}

bool MixerBackend::preload(const std::string& fullPath) { return chunk(fullPath) != nullptr; }

int MixerBackend::play(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    Mix_Chunk* c = chunk(fullPath);
    if (!c) return -1;
    if (std::fabs(pitch - 1.0f) > 1e-3f && !_pitchReported) {
        _pitchReported = true;
        logWarning("audio", "sound effects play at their own pitch; pitch " + std::to_string(pitch) + " ignored");
    }
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: the effect is skipped, as phones do.
        return -1;
    }
    Mix_Volume(channel, mixerVolume(gain));
    Uint8 left = 255, right = 255;
    panningLevels(pan, left, right);
    Mix_SetPanning(channel, left, right);  // 255/255 removes the effect
    return channel;
}

}  // namespace engine::sdl
