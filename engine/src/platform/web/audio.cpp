// Web sound: the browser's own Web Audio. The page's main thread only starts
// sounds; the mixing happens on the browser's audio thread, so a frame never
// waits on it.
//
// - Each effect is decoded once, by the browser (decodeAudioData), from the
//   file the data package put in the page's file system.
// - Each play is a buffer source of its own, with a gain (0..1), a pan
//   (-1 left .. 1 right, the centre full on both sides, as the desktop's
//   mixer pans) and a playback rate (the pitch), all into one limiter, so
//   that however many effects overlap the output never clips.
// - The audio context is resumed on the first touchstart, touchend,
//   pointerdown, pointerup, mousedown or key, whichever comes first
//   (browsers start it only from a gesture, and iOS only from a touch's
//   end); a sound asked for before that is skipped rather than kept for
//   later. A hidden page suspends it; once the game goes on again, it
//   resumes if it was running.
// - Some browsers' decoders drop the encoder's delay and padding that the
//   file's info frame names, some do not (and some of those still drop
//   their own delay): the part that is the sound itself is found once the
//   effect is decoded (soundSpan, as the desktop's mixer does) and every
//   play starts and ends there.

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/probes.h"
#include "mp3_info.h"
#include "platform_backend.h"
#include "web.h"

// Module.engineAudio: the context, the limiter, the decoded effects and a
// record of the plays (what the page's tests and the benchmark read).
//
// The limiter is a gain before the output that no play's samples can pass
// unchecked: each play is added to the list of what still sounds, and when
// the loudest the effects could add up to (each one's peak, by its gain and
// pan) passes the ceiling, the true sum of what sounds from now on is worked
// out sample by sample; where it would pass the ceiling the gain drops, in
// the same render quantum in which the new sound starts, to what the sum's
// peak needs, holds there to its last loud sample and comes back up over
// 80 ms. A single effect (peaks below 0.9) never moves it. It is the
// desktop mixer's limiter, knowing the samples ahead: the browsers'
// compressors start with their gain held down (for a fifth of a second in
// some), which would swallow the first sound after the first touch.
using EngineSpanOf = int (*)(const unsigned char* bytes, int size, int frames, int rate, double* span);
EM_JS(int, engine_audio_open, (EngineSpanOf spanOf), {
    var Context = typeof AudioContext !== "undefined" ? AudioContext
                : typeof webkitAudioContext !== "undefined" ? webkitAudioContext : null;
    if (!Context) return 0;
    var audio = Module.engineAudio = {
        ctx : null, effects : [], plays : [], played : 0, skipped : 0, unlocked : false, resuming : false,
        gesture : "", hidden : false, wasRunning : false,
    };
    var CEILING = 0.944;  // -0.5 dB of full scale, as the desktop mixer
    var RELEASE = 0.08;   // seconds back to full gain
    // The limiter on any context, so that a test can build the same chain
    // on an offline context and hear what it does to a loud mix.
    audio.chain = function(ctx) {
        var master = ctx.createGain();
        master.connect(ctx.destination);
        return { ctx : ctx, master : master, active : [] };
    };
    var limit = function(chain, t0) {
        chain.active = chain.active.filter(function(a) { return a.end > t0; });
        var bound = 0, end = t0, loops = false;
        chain.active.forEach(function(a) {
            bound += a.gain * Math.max(a.left, a.right) * a.effect.peak;
            if (a.loop) loops = true; else end = Math.max(end, a.end);
        });
        if (bound <= CEILING) return;
        if (loops) end = Math.max(end, t0 + 1);
        var rate = chain.ctx.sampleRate;
        var n = Math.min(Math.ceil((end - t0) * rate), 4 * rate);
        // Kept between calls: a tap's sound over the music mixes a second
        // or more each time, and new arrays of that size were garbage at once.
        if (!chain.sums || chain.sums[0].length < n) chain.sums = [ new Float32Array(n), new Float32Array(n) ];
        var sums = chain.sums;
        sums[0].fill(0, 0, n);
        sums[1].fill(0, 0, n);
        chain.active.forEach(function(a) {
            var step = a.effect.buffer.sampleRate * a.rate / rate;
            var from = (t0 - a.start) * rate * step;  // the position in the effect's sound at t0
            var data = a.effect.channels, start = a.effect.start, count = a.effect.count;
            for (var c = 0; c < 2; c++) {
                var level = a.gain * (c === 0 ? a.left : a.right);
                if (level === 0) continue;
                var samples = data[Math.min(c, data.length - 1)], sum = sums[c], i, at;
                if (step === 1) {
                    // As recorded (the usual play): one sample a step, no
                    // rounding, the same sums as below in far fewer steps.
                    var base = Math.floor(from);
                    i = Math.max(0, -base);
                    if (!a.loop) {
                        var last = Math.min(n, count - base);
                        for (; i < last; i++) sum[i] += level * samples[start + base + i];
                        continue;
                    }
                    at = (base + i) % count;
                    for (; i < n; i++) {
                        sum[i] += level * samples[start + at];
                        if (++at === count) at = 0;
                    }
                    continue;
                }
                for (i = 0; i < n; i++) {
                    at = Math.floor(from + i * step);
                    if (at < 0) continue;
                    if (at >= count) {
                        if (!a.loop) break;
                        at %= count;
                    }
                    sum[i] += level * samples[start + at];
                }
            }
        });
        var peak = 0, last = -1;
        for (var c = 0; c < 2; c++) {
            for (var i = 0; i < n; i++) {
                var v = Math.abs(sums[c][i]);
                if (v > peak) peak = v;
                if (v > CEILING && i > last) last = i;
            }
        }
        if (peak <= CEILING) return;
        var g = CEILING / peak, gain = chain.master.gain, until = t0 + (last + 1) / rate;
        gain.cancelScheduledValues(t0);
        gain.setValueAtTime(g, t0);
        gain.setValueAtTime(g, until);
        gain.linearRampToValueAtTime(1, until + RELEASE);
    };
    // One play of decoded effect `effect` into `chain`, at once or at context
    // time `when`; returns the source.
    audio.source = function(chain, effect, loop, rate, pan, gain, when) {
        var ctx = chain.ctx;
        var t0 = Math.max(when || 0, ctx.currentTime);
        var source = ctx.createBufferSource();
        source.buffer = effect.buffer;
        source.playbackRate.value = rate;
        var level = ctx.createGain();
        level.gain.value = gain;
        // Centre full on both sides; a side pan lowers only the other one.
        var left = Math.min(1, 1 - pan), right = Math.min(1, 1 + pan);
        if (pan === 0) {
            source.connect(level);
        } else {
            var merge = ctx.createChannelMerger(2);
            var l = ctx.createGain(), r = ctx.createGain();
            l.gain.value = left;
            r.gain.value = right;
            if (effect.buffer.numberOfChannels === 1) {
                source.connect(l);
                source.connect(r);
            } else {
                var split = ctx.createChannelSplitter(2);
                source.connect(split);
                split.connect(l, 0);
                split.connect(r, 1);
            }
            l.connect(merge, 0, 0);
            r.connect(merge, 0, 1);
            merge.connect(level);
        }
        level.connect(chain.master);
        var rateHz = effect.buffer.sampleRate;
        if (loop) {
            source.loop = true;
            source.loopStart = effect.start / rateHz;
            source.loopEnd = (effect.start + effect.count) / rateHz;
            source.start(t0, effect.start / rateHz);
        } else {
            source.start(t0, effect.start / rateHz, effect.count / rateHz);
        }
        chain.active.push({ effect : effect, start : t0, rate : rate, gain : gain, left : left, right : right, loop : loop,
                            end : loop ? Infinity : t0 + effect.count / (rateHz * rate) });
        limit(chain, t0);
        return source;
    };
    // Where the sound lies in `frames` decoded samples (at `rate`) of the
    // file `bytes`, as every play cuts it: [start, count], or null when the
    // file names no delay and padding (then it is all of them).
    audio.spanOf = function(bytes, frames, rate) {
        var at = _malloc(bytes.length + 16);
        HEAPU8.set(bytes, at + 16);
        var found = dynCall("iiiiii", spanOf, [ at + 16, bytes.length, frames, rate, at ]);
        var span = found ? [ HEAPF64[at >> 3], HEAPF64[(at >> 3) + 1] ] : null;
        _free(at);
        return span;
    };
    try {
        audio.ctx = new Context();
    } catch (e) {
        return 0;
    }
    audio.out = audio.chain(audio.ctx);
    // A browser lets a context start only inside the handler of an event it
    // counts as the player's own gesture, and which those are differs: iOS
    // and a phone's Chrome count a touch's end (touchend, or its pointerup),
    // not its start; desktops a pointerdown or mousedown; all of them a key.
    // So every one of them resumes the context, whichever comes first; a
    // resume in an event that does not count is not granted and the next
    // event tries again. The listeners sit on the window's capture phase,
    // ahead of SDL's own on the canvas (which cancel a touch's mouse events),
    // and stay for the page's life: iOS stops a running context on its own
    // (a call, another app's sound: "interrupted"), and only a gesture may
    // start it again.
    var events = [ "touchstart", "touchend", "pointerdown", "pointerup", "mousedown", "keydown" ];
    var silence = null;
    var unlock = function(event) {
        // A hidden page stays quiet; shown again, the game goes on (and its
        // sound with it) at the first press, which comes through here too.
        if (document.visibilityState === "hidden" || audio.ctx.state === "closed") return;
        if (audio.ctx.state === "running") {
            audio.unlocked = true;
            return;
        }
        // Every such event asks again, even with an earlier resume still
        // pending: Chrome keeps the promise of one it did not grant (a
        // touchstart) waiting, and only a later resume is granted.
        audio.resuming = true;
        audio.gesture = event ? event.type : "";  // the last that asked, for the page's tests
        // Older iOS opened the output only for a sound started inside the
        // gesture: one sample of silence, straight to the speakers.
        try {
            if (!silence) silence = audio.ctx.createBuffer(1, 1, audio.ctx.sampleRate);
            var s = audio.ctx.createBufferSource();
            s.buffer = silence;
            s.connect(audio.ctx.destination);
            s.start(0);
        } catch (e) {
        }
        var done = function() {
            audio.resuming = false;
            if (audio.ctx.state === "running") audio.unlocked = true;
        };
        var p = audio.ctx.resume();
        if (p && p.then) p.then(done, done); else done();
    };
    events.forEach(function(type) { window.addEventListener(type, unlock, true); });
    audio.unlock = unlock;
    return 1;
});

// Starts decoding `size` bytes as effect `id` (its slot in the list); `done`
// hears of it with the decoded length and rate (-1 frames: it failed, and
// the effect's error says why).
using EngineDecoded = void (*)(int id, int frames, int rate);
EM_JS(void, engine_audio_load, (int id, const unsigned char* bytes, int size, const char* name, EngineDecoded done), {
    var audio = Module.engineAudio;
    var effect = audio.effects[id] = { name : UTF8ToString(name), state : "decoding", buffer : null, start : 0,
                                       count : 0, error : "" };
    // decodeAudioData takes (and detaches) a buffer of its own.
    effect.bytes = HEAPU8.slice(bytes, bytes + size);  // the file, for tests
    var copy = effect.bytes.slice().buffer;
    var settled = false;
    var ok = function(buffer) {
        if (settled) return;
        settled = true;
        effect.buffer = buffer;
        effect.count = buffer.length;
        // The limiter's own copy of the samples: a browser may take the
        // buffer's arrays away from the page once a source plays it.
        effect.channels = [];
        effect.peak = 0;
        for (var c = 0; c < buffer.numberOfChannels; c++) {
            var data = new Float32Array(buffer.getChannelData(c));
            effect.channels.push(data);
            for (var i = 0; i < data.length; i++) effect.peak = Math.max(effect.peak, Math.abs(data[i]));
        }
        effect.state = "decoded";
        dynCall("viii", done, [ id, buffer.length, buffer.sampleRate ]);
    };
    var failed = function(error) {
        if (settled) return;
        settled = true;
        effect.state = "failed";
        effect.error = String(error && error.message || error || "the browser cannot decode it");
        dynCall("viii", done, [ id, -1, 0 ]);
    };
    try {
        var p = audio.ctx.decodeAudioData(copy, ok, failed);
        if (p && p.catch) p.catch(failed);
    } catch (e) {
        failed(e);
    }
});

EM_JS(char*, engine_audio_error, (int id), {
    var effect = Module.engineAudio.effects[id];
    return allocateUTF8(effect && effect.error ? effect.error : "the browser cannot decode it");
});

EM_JS(void, engine_audio_span, (int id, double start, double count), {
    var effect = Module.engineAudio.effects[id];
    effect.start = start;
    effect.count = count;
    effect.state = "ready";
});

// 1 when it plays, 0 when it was skipped (the context not started by a gesture yet, or suspended).
EM_JS(int, engine_audio_play, (int id, int loop, double rate, double pan, double gain), {
    var audio = Module.engineAudio;
    var effect = audio.effects[id];
    var state = audio.ctx.state;
    // Before the first gesture (or while hidden) a sound would wait and then
    // come out with every other one at once: it is skipped instead. Right
    // after the gesture the context is still on its way up; it plays then.
    if (state !== "running" && !(audio.resuming && !audio.hidden)) {
        audio.skipped++;
        return 0;
    }
    audio.source(audio.out, effect, !!loop, rate, pan, gain);
    audio.played++;
    // A short record for the page's tests and the benchmark.
    audio.plays.push({ name : effect.name, at : performance.now(), contextTime : audio.ctx.currentTime, rate : rate,
                       pan : pan, gain : gain });
    if (audio.plays.length > 64) audio.plays.shift();
    return 1;
});

EM_JS(void, engine_audio_pause, (int paused), {
    var audio = Module.engineAudio;
    if (!audio || !audio.ctx) return;
    audio.hidden = !!paused;
    if (paused) {
        audio.wasRunning = audio.ctx.state === "running" || audio.resuming;
        if (audio.ctx.state !== "closed") audio.ctx.suspend();
    } else if (audio.wasRunning && audio.ctx.state !== "running" && !audio.resuming) {
        // The game goes on at the player's first press, whose gesture has
        // asked already where the browser wants one.
        audio.ctx.resume();
    }
});

EM_JS(char*, engine_audio_report, (), {
    var audio = Module.engineAudio;
    if (!audio || !audio.ctx) return allocateUTF8("null");
    var effects = audio.effects.map(function(e) {
        return { name : e.name, state : e.state, frames : e.buffer ? e.buffer.length : 0,
                 rate : e.buffer ? e.buffer.sampleRate : 0, start : e.start, count : e.count, error : e.error };
    });
    return allocateUTF8(JSON.stringify({ state : audio.ctx.state, unlocked : audio.unlocked, gesture : audio.gesture,
                                         played : audio.played, skipped : audio.skipped, rate : audio.ctx.sampleRate,
                                         baseLatency : audio.ctx.baseLatency || 0,
                                         outputLatency : audio.ctx.outputLatency || 0, effects : effects,
                                         plays : audio.plays }));
});

namespace engine::platform {

namespace {

/// Where the sound lies in `frames` decoded samples at `rate` of a file
/// with this info frame; null when it has none.
std::optional<sdl::SampleSpan> soundOf(const std::optional<sdl::Mp3InfoTag>& tag, int frames, int rate) {
    if (!tag) return std::nullopt;
    return sdl::soundSpan(*tag, frames, rate);
}

/// The same for the page's tests (Module.engineAudio.spanOf): `span` gets start and count.
int spanOfFile(const unsigned char* bytes, int size, int frames, int rate, double* span) {
    const std::optional<sdl::SampleSpan> s =
        soundOf(sdl::readMp3InfoTag(bytes, static_cast<std::size_t>(std::max(0, size))), frames, rate);
    if (!s) return 0;
    span[0] = static_cast<double>(s->start);
    span[1] = static_cast<double>(s->count);
    return 1;
}

/// The sound effects on the page's Web Audio.
class WebAudioBackend final : public AudioBackend {
public:
    WebAudioBackend() { s_current = this; }
    ~WebAudioBackend() override {
        if (s_current == this) s_current = nullptr;
    }
    WebAudioBackend(const WebAudioBackend&) = delete;
    WebAudioBackend& operator=(const WebAudioBackend&) = delete;

    bool preload(const std::string& fullPath) override { return effect(fullPath) != nullptr; }

    int play(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override {
        const Effect* e = effect(fullPath);
        // Still decoding (the first moments of the page): this one is skipped.
        if (!e || e->state != State::READY) return -1;
        if (!engine_audio_play(e->id, loop ? 1 : 0, std::clamp(pitch, 0.0625f, 16.0f), std::clamp(pan, -1.0f, 1.0f),
                                std::clamp(gain, 0.0f, 1.0f)))
            return -1;
        return ++_plays;
    }

private:
    enum class State { DECODING, READY, FAILED };
    struct Effect {
        std::string path;
        int id = 0;
        std::optional<sdl::Mp3InfoTag> tag;
        State state = State::DECODING;
    };

    /// The effect of this file, its decoding started on first use; null when
    /// the file cannot be read or the browser could not decode it (said once).
    Effect* effect(const std::string& fullPath) {
        for (Effect& e : _effects)
            if (e.path == fullPath) return e.state == State::FAILED ? nullptr : &e;
        Effect& e = _effects.emplace_back();
        e.path = fullPath;
        e.id = static_cast<int>(_effects.size()) - 1;
        std::ifstream in(fullPath, std::ios::binary);
        if (!in) {
            logError("audio", "cannot load sound " + fullPath + ": it cannot be read");
            e.state = State::FAILED;
            return nullptr;
        }
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            logError("audio", "cannot load sound " + fullPath + ": the file is empty");
            e.state = State::FAILED;
            return nullptr;
        }
        e.tag = sdl::readMp3InfoTag(bytes.data(), bytes.size());
        engine_audio_load(e.id, bytes.data(), static_cast<int>(bytes.size()), fullPath.c_str(), &decoded);
        return &e;
    }

    /// The browser has decoded effect `id` to `frames` sample frames at
    /// `rate` (-1: it could not): every play of it keeps to its sound from now on.
    static void decoded(int id, int frames, int rate) {
        WebAudioBackend* self = s_current;
        if (!self || id < 0 || id >= static_cast<int>(self->_effects.size())) return;
        Effect& e = self->_effects[static_cast<std::size_t>(id)];
        if (frames < 0) {
            char* error = engine_audio_error(id);
            logError("audio", "cannot load sound " + e.path + ": " + (error ? error : "the browser cannot decode it"));
            std::free(error);
            e.state = State::FAILED;
            return;
        }
        sdl::SampleSpan span{0, frames};
        if (const std::optional<sdl::SampleSpan> cut = soundOf(e.tag, frames, rate)) span = *cut;
        engine_audio_span(id, static_cast<double>(span.start), static_cast<double>(span.count));
        e.state = State::READY;
    }

    static inline WebAudioBackend* s_current = nullptr;
    std::deque<Effect> _effects;  // by id; a deque keeps them in place as it grows
    int _plays = 0;
};

}  // namespace

namespace web {

void pauseSound(bool paused) { engine_audio_pause(paused ? 1 : 0); }

}  // namespace web

namespace backend {

std::unique_ptr<AudioBackend> openAudio(std::string& whyNot) {
    if (!engine_audio_open(&spanOfFile)) {
        whyNot = "this browser has no Web Audio";
        return nullptr;
    }
    // For the page's tests and the benchmark: the context, the effects as
    // decoded and cut, and the last plays.
    setProbe("audio", [] {
        char* text = engine_audio_report();
        std::string out = text ? text : "null";
        std::free(text);
        return out;
    });
    return std::make_unique<WebAudioBackend>();
}

}  // namespace backend
}  // namespace engine::platform
