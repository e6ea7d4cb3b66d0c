#include "audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "mp3_info.h"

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

PeakLimiter::PeakLimiter(int sampleRate, float ceiling, float releaseSeconds)
    : _ceiling(ceiling),
      _recovery(static_cast<float>(std::exp(-1.0 / (std::max(1e-4f, releaseSeconds) * std::max(1, sampleRate))))) {}

void PeakLimiter::process(float* samples, int frames, int channels) {
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
        const float target = peak > _ceiling ? _ceiling / peak : 1.0f;
        // Down at once, so no sample passes the ceiling; back up smoothly.
        _gain = target < _gain ? target : target - (target - _gain) * _recovery;
        if (_gain < 1.0f)
            for (int c = 0; c < channels; ++c) frame[c] *= _gain;
    }
}

std::unique_ptr<MixerBackend> MixerBackend::open(std::string& whyNot) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = std::string("no audio system (") + SDL_GetError() + ")";
        return nullptr;
    }
    // No device listed (0; -1 is a driver that cannot list them) and none
    // that opens: nothing was found, and SDL's error says no more than that.
    const bool noneListed = SDL_GetNumAudioDevices(0) == 0;
    // MP3 comes built into SDL_mixer; Mix_Init only loads optional decoders.
    Mix_Init(MIX_INIT_MP3);
    // Float samples: SDL_mixer adds channels up without clipping them, so the
    // limiter sees the true sum and brings it under full scale; SDL converts
    // for a device that wants another format.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        whyNot = noneListed ? std::string("no audio device was found")
                            : std::string("the audio device did not open (") + Mix_GetError() + ")";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 44100, channels = 2;
    Uint16 format = AUDIO_F32SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    // Several effects at once (jumps, candies, the end of a level can overlap).
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerBackend> mixer(new MixerBackend(rate, channels));
    Mix_SetPostMix(&MixerBackend::postMix, mixer.get());
    return mixer;
}

MixerBackend::MixerBackend(int rate, int channels) : _rate(rate), _channels(channels), _limiter(rate) {}

void SDLCALL MixerBackend::postMix(void* self, Uint8* stream, int bytes) {
    auto* mixer = static_cast<MixerBackend*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<std::size_t>(mixer->_channels));
    mixer->_limiter.process(reinterpret_cast<float*>(stream), frames, mixer->_channels);
    mixer->_mixedFrames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

MixerBackend::~MixerBackend() {
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [path, c] : _chunks)
        if (c) Mix_FreeChunk(c);
    _chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerBackend::trimToSound(Mix_Chunk* c, const std::string& fullPath) const {
    // The info frame sits in the first bytes (after an ID3v2 tag, usually absent or small).
    std::vector<unsigned char> head(8192);
    SDL_RWops* file = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!file) return;
    head.resize(SDL_RWread(file, head.data(), 1, head.size()));
    SDL_RWclose(file);
    if (const std::optional<Mp3InfoTag> tag = readMp3InfoTag(head.data(), head.size()))
        cutToSound(*c, *tag, _rate, _channels);
}

bool cutToSound(Mix_Chunk& c, const Mp3InfoTag& tag, int mixRate, int channels) {
    const long frameBytes = static_cast<long>(sizeof(float)) * channels;
    const long frames = static_cast<long>(c.alen) / frameBytes;
    const std::optional<SampleSpan> span = soundSpan(tag, frames, mixRate);
    if (!span || (span->start == 0 && span->count == frames)) return false;
    std::memmove(c.abuf, c.abuf + span->start * frameBytes, static_cast<std::size_t>(span->count * frameBytes));
    c.alen = static_cast<Uint32>(span->count * frameBytes);
    return true;
}

Mix_Chunk* MixerBackend::chunk(const std::string& fullPath) {
    if (auto it = _chunks.find(fullPath); it != _chunks.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(fullPath.c_str());
    if (!c) {
        logError("audio", "cannot load sound " + fullPath + ": " + Mix_GetError());
    } else {
        trimToSound(c, fullPath);
    }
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
