/*
 * Synthesises short mono effects from decaying sines and noise and encodes each as an MP3 file
 * through LAME. writeSounds drives the work: it cuts an effect name out of each path, synthesise
 * picks the generator for it, and encode turns the samples into a file. The generators render raw
 * samples first and pass them through finish, which sets the final level, so the factors inside a
 * generator only balance its parts against each other.
 */
#include "sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "core/GameConstants.h"

namespace assetgen {

namespace {

constexpr double kTau = 2.0 * M_PI;

// A fixed-seed noise source, so every build writes the same bytes.
struct Noise {
    // Must start non-zero: the shifts and xors keep zero at zero, and next() would then return -1
    // for ever.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

// Calls `sample` once per sample in rising time order; generators that carry noise, filter or
// phase state from one call to the next depend on that. 0.5 s gives 22050 samples.
std::vector<float> render(double seconds, const auto& sample) {
    const int n = static_cast<int>(seconds * kSampleRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<float>(sample(static_cast<double>(i) / kSampleRate));
    return out;
}

// Raised-cosine fades at both ends and a peak of `peak`, so nothing clicks or clips.
void finish(std::vector<float>& s, double fadeIn, double fadeOut, double peak) {
    const int n = static_cast<int>(s.size());
    // At least one sample, since the fades divide by these lengths. A fadeIn of 0.0005 s gives 22.
    const int in = std::max(1, static_cast<int>(fadeIn * kSampleRate));
    const int out = std::max(1, static_cast<int>(fadeOut * kSampleRate));
    for (int i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < in) g *= 0.5 - 0.5 * std::cos(M_PI * i / in);
        if (i >= n - out) g *= 0.5 - 0.5 * std::cos(M_PI * (n - 1 - i) / out);
        s[static_cast<std::size_t>(i)] = static_cast<float>(s[static_cast<std::size_t>(i)] * g);
    }
    // The peak is measured after the fades, which may have lowered the loudest sample. All-zero
    // input is left alone to avoid dividing by zero.
    float top = 0.0f;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 0.0f)
        for (float& v : s) v = static_cast<float>(v * peak / top);
}

std::vector<float> click() {
    Noise noise(0x1234567u);
    auto s = render(0.07, [&](double t) {
        return 0.55 * std::sin(kTau * 2300 * t) * std::exp(-t / 0.006) +
               0.35 * std::sin(kTau * 4100 * t) * std::exp(-t / 0.003) +
               0.30 * std::sin(kTau * 950 * t) * std::exp(-t / 0.012) + 0.25 * noise.next() * std::exp(-t / 0.0015);
    });
    finish(s, 0.0005, 0.02, 0.8);
    return s;
}

std::vector<float> colliding() {
    Noise noise(0xBADC0DEu);
    double low = 0.0, mid = 0.0, phase = 0.0;
    auto s = render(0.5, [&](double t) {
        // A falling low tone for the body of the thud, dull filtered noise for the hit.
        const double f = 48.0 + 100.0 * std::exp(-t / 0.05);
        // The phase is summed step by step because f changes; sin(kTau * f * t) with a moving f
        // would bend the pitch wrongly.
        phase += kTau * f / kSampleRate;
        const double w = noise.next();
        // Two one-pole low-pass filters over the same noise: `low` moves 4% of the way to each new
        // value, `mid` 25%, so mid - low keeps the band between them.
        low += 0.04 * (w - low);
        mid += 0.25 * (w - mid);
        // The sine restarts from zero at 0.17 s, so the bounce enters without a jump.
        const double bounce = t > 0.17 ? 0.35 * std::sin(kTau * 70 * (t - 0.17)) * std::exp(-(t - 0.17) / 0.05) : 0.0;
        return 0.9 * std::sin(phase) * std::exp(-t / 0.11) + 2.2 * low * std::exp(-t / 0.06) +
               0.35 * (mid - low) * std::exp(-t / 0.015) + bounce;
    });
    finish(s, 0.001, 0.08, 0.85);
    return s;
}

std::vector<float> scoring() {
    auto bell = [](double t, double f) {
        // Silence before the strike lets a caller delay a note by passing a shifted time.
        if (t < 0) return 0.0;
        const double attack = std::min(1.0, t / 0.002);
        return attack * std::exp(-t / 0.16) *
               (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2.0 * f * t) * std::exp(-t / 0.06) +
                0.12 * std::sin(kTau * 3.0 * f * t) * std::exp(-t / 0.03));
    };
    auto s = render(0.6, [&](double t) { return 0.8 * bell(t, 1318.5) + 0.9 * bell(t - 0.075, 1975.5); });
    finish(s, 0.001, 0.12, 0.8);
    return s;
}

std::vector<float> touchScreen() {
    double phase = 0.0;
    auto s = render(0.15, [&](double t) {
        // Glides by equal ratios from 520 to 980 Hz over 90 ms, then holds: at 45 ms it is at
        // about 714 Hz.
        const double f = 520.0 * std::pow(980.0 / 520.0, std::min(1.0, t / 0.09));
        phase += kTau * f / kSampleRate;
        const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.045);
        return env * (std::sin(phase) + 0.15 * std::sin(2 * phase));
    });
    finish(s, 0.002, 0.03, 0.6);
    return s;
}

// Encodes wholly in memory and opens the file only once that has succeeded, so an encoding failure
// leaves an existing file untouched.
bool encode(const std::vector<float>& samples, const std::string& path, std::string& error) {
    lame_global_flags* gf = lame_init();
    if (!gf) {
        error = path + ": cannot start the MP3 encoder";
        return false;
    }
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 128);
    lame_set_quality(gf, 2);
    // The info frame at the start of the file tells decoders the encoder's
    // delay and padding, so they drop them: the effect then sounds on the
    // first decoded sample instead of about 25 ms late.
    lame_set_bWriteVbrTag(gf, 1);
    // Has to follow all the settings above, which take effect here.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        error = path + ": the MP3 encoder refused its settings";
        return false;
    }
    std::vector<float> right(samples);
    // LAME's worst case of 1.25 bytes a sample plus 7200, with 7200 more for the flush: 22050
    // samples give 41962 bytes.
    std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200 + 7200);
    const int n = lame_encode_buffer_ieee_float(gf, samples.data(), right.data(), static_cast<int>(samples.size()),
                                                mp3.data(), static_cast<int>(mp3.size()));
    // Holds the byte count, or the negative code of whichever call failed, until the encoder is
    // closed.
    int total = n;
    if (n >= 0) {
        const int tail = lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
        total = tail >= 0 ? n + tail : tail;
    }
    // The encoder reserved the first frame for the tag; now that it knows
    // the length it fills it in.
    const std::size_t tag = total >= 0 ? lame_get_lametag_frame(gf, mp3.data(), mp3.size()) : 0;
    lame_close(gf);
    if (total < 0) {
        error = path + ": MP3 encoding failed (" + std::to_string(total) + ")";
        return false;
    }
    if (tag == 0 || tag > static_cast<std::size_t>(total)) {
        error = path + ": the MP3 encoder wrote no info frame";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(mp3.data()), total);
    if (!file.good()) {
        error = path + ": cannot write the sound";
        return false;
    }
    return true;
}

}  // namespace

// The names must equal the file stems that writeSounds cuts out.
std::vector<float> synthesise(const std::string& effect) {
    if (effect == "speak_click_button") return click();
    if (effect == "speak_colliding") return colliding();
    if (effect == "speak_scoring") return scoring();
    if (effect == "speak_touch_screen") return touchScreen();
    return {};
}

// Stops at the first failure, leaving the files already written. The target folder must exist, as
// opening a file does not create it.
bool writeSounds(const std::string& root, std::string& error) {
    for (const char* name : {SOUND_CLICK_BUTTON, SOUND_COLLIDING, SOUND_SCORING, SOUND_TOUCH_SCREEN}) {
        std::string file = name;  // "musics/speak_....mp3"
        // The text between the last slash and the last dot: "musics/speak_colliding.mp3" has them
        // at 6 and 22, giving the 15 characters "speak_colliding".
        const std::string effect = file.substr(file.rfind('/') + 1, file.rfind('.') - file.rfind('/') - 1);
        if (!encode(synthesise(effect), root + "/" + file, error)) return false;
    }
    return true;
}

}  // namespace assetgen
