// Sound on SDL_mixer (with SDL's dummy audio driver, so no sound card is
// needed): MP3 effects load and play, several at once, with gain and pan;
// a broken file is refused with a message; the encoder's delay is cut by the
// file's info frame whatever the decoder; the mix never clips.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <lame/lame.h>

#include "audio_mixer.h"
#include "desktop_support.h"
#include "engine/sound_recording.h"
#include "mp3_info.h"
#include "raw_mix.h"

using namespace engine;

namespace {

/// A short sine tone encoded as MP3, with the info frame when `tagged`, at
/// `level` of full scale; returns the file's bytes.
std::vector<unsigned char> writeMp3(const std::string& path, float seconds, float frequency, bool tagged = false,
                                    float level = 0.25f) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, 44100);
    lame_set_brate(lame, 64);
    lame_set_mode(lame, MONO);
    lame_set_bWriteVbrTag(lame, tagged ? 1 : 0);
    lame_init_params(lame);
    const int samples = static_cast<int>(44100 * seconds);
    std::vector<short> pcm(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[static_cast<std::size_t>(i)] =
            static_cast<short>(32767 * level * std::sin(2 * 3.14159265 * frequency * i / 44100));
    std::vector<unsigned char> mp3(static_cast<std::size_t>(samples + samples / 4 + 7200 * 2));
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, mp3.data(), static_cast<int>(mp3.size()));
    n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (tagged) lame_get_lametag_frame(lame, mp3.data(), mp3.size());
    lame_close(lame);
    mp3.resize(static_cast<std::size_t>(n));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n);
    return mp3;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        _mixer = sdl::MixerBackend::open(whyNot);
        if (!_mixer) GTEST_SKIP() << "no audio device (the suite runs this with SDL_AUDIODRIVER=dummy): " << whyNot;
    }
    void TearDown() override {
        _mixer.reset();
        setLogQuiet(false);
    }
    enginetest::TempDir _dir{"desktop-audio"};
    std::unique_ptr<sdl::MixerBackend> _mixer;
};

TEST_F(AudioTest, Mp3EffectsLoadOnceAndPlayTogether) {
    const std::string jump = _dir.file("jump.mp3");
    const std::string candy = _dir.file("candy.mp3");
    writeMp3(jump, 0.5f, 440);
    writeMp3(candy, 0.5f, 880);
    EXPECT_TRUE(_mixer->preload(jump));
    EXPECT_TRUE(_mixer->preload(jump));
    EXPECT_EQ(_mixer->loadedCount(), 1u);

    const int a = _mixer->play(jump, false, 1.0f, 0.0f, 1.0f);
    const int b = _mixer->play(candy, false, 1.0f, -0.5f, 0.5f);
    const int c = _mixer->play(jump, true, 1.0f, 1.0f, 0.25f);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(Mix_Playing(a), 1);
    EXPECT_EQ(Mix_Playing(c), 1);
    EXPECT_EQ(Mix_Volume(b, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(c, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_AllocateChannels(-1), sdl::MixerBackend::kChannels);
    EXPECT_EQ(_mixer->loadedCount(), 2u);
}

TEST_F(AudioTest, BrokenOrMissingFilesAreRefused) {
    setLogQuiet(true);
    const unsigned before = logWarningCount();
    _dir.write("broken.mp3", "this is not a sound");
    EXPECT_FALSE(_mixer->preload(_dir.file("broken.mp3")));
    EXPECT_LT(_mixer->play(_dir.file("broken.mp3"), false, 1, 0, 1), 0);
    EXPECT_LT(_mixer->play(_dir.file("absent.mp3"), false, 1, 0, 1), 0);
    EXPECT_EQ(logWarningCount(), before + 2);  // once per file
}

TEST_F(AudioTest, TheMixIsFloatAndItsAddedUpSamplesAreLimited) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    EXPECT_EQ(format, AUDIO_F32SYS);  // the sum reaches the limiter unclipped
    EXPECT_EQ(_mixer->mixRate(), rate);
}

TEST(Mp3InfoTag, ReadsTheEncodersDelayAndPaddingAndTheLength) {
    enginetest::TempDir dir("mp3-info");
    std::vector<unsigned char> tagged = writeMp3(dir.file("tagged.mp3"), 0.25f, 440, true);
    const auto tag = sdl::readMp3InfoTag(tagged.data(), tagged.size());
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->sampleRate, 44100);
    EXPECT_EQ(tag->samplesPerFrame, 1152);
    EXPECT_EQ(tag->delay, 576);
    EXPECT_EQ(tag->length(), 11025);  // the samples that were encoded

    // Behind an ID3v2 tag (with a synchsafe size of 300) it is found too.
    std::vector<unsigned char> withId3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 2, 44};
    withId3.resize(10 + 300, 0);
    withId3.insert(withId3.end(), tagged.begin(), tagged.end());
    const auto behind = sdl::readMp3InfoTag(withId3.data(), withId3.size());
    ASSERT_TRUE(behind.has_value());
    EXPECT_EQ(behind->length(), 11025);

    // Nothing is made up: no info frame, a file cut short, something else.
    std::vector<unsigned char> plain = writeMp3(dir.file("plain.mp3"), 0.25f, 440, false);
    EXPECT_FALSE(sdl::readMp3InfoTag(plain.data(), plain.size()));
    EXPECT_FALSE(sdl::readMp3InfoTag(tagged.data(), 40));
    const std::string text = "this is not a sound at all, only some text";
    EXPECT_FALSE(sdl::readMp3InfoTag(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

TEST(Mp3InfoTag, TheSoundIsCutOutOfWhatEachKindOfDecoderLeaves) {
    // An effect of 3087 samples in 4 frames: 576 samples of delay, 945 of padding.
    sdl::Mp3InfoTag tag;
    tag.sampleRate = 44100;
    tag.samplesPerFrame = 1152;
    tag.frames = 4;
    tag.delay = 576;
    tag.padding = 945;
    struct Case {
        const char* decoder;
        long decoded;
        int rate;
        std::optional<sdl::SampleSpan> keep;
    } cases[] = {
        {"honours the tag", 3087, 44100, sdl::SampleSpan{0, 3087}},
        {"keeps every frame", 4608, 44100, sdl::SampleSpan{1105, 3087}},
        {"keeps every frame but drops its own delay", 4079, 44100, sdl::SampleSpan{576, 3087}},
        {"plays the info frame as silence too", 5760, 44100, sdl::SampleSpan{2257, 3087}},
        {"the same, its own delay dropped", 5231, 44100, sdl::SampleSpan{1728, 3087}},
        {"as above, converted to 48 kHz", 6269, 48000, sdl::SampleSpan{2457, 3360}},
        {"honours it, at 48 kHz", 3360, 48000, sdl::SampleSpan{0, 3360}},
        {"left something unknown", 4300, 44100, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto span = sdl::soundSpan(tag, c.decoded, c.rate);
        ASSERT_EQ(span.has_value(), c.keep.has_value()) << c.decoder;
        if (!span) continue;
        EXPECT_EQ(span->start, c.keep->start) << c.decoder;
        EXPECT_EQ(span->count, c.keep->count) << c.decoder;
    }

    // The cut itself, on a chunk as the browser's decoder leaves it: silence,
    // then the sound from sample 2257 (a ramp here), then the padding.
    std::vector<float> samples(5760 * 2, 0.0f);
    for (long i = 0; i < 3087; ++i) samples[static_cast<std::size_t>((2257 + i) * 2)] = 0.5f + i * 1e-4f;
    Mix_Chunk chunk{};
    chunk.abuf = reinterpret_cast<Uint8*>(samples.data());
    chunk.alen = static_cast<Uint32>(samples.size() * sizeof(float));
    EXPECT_TRUE(sdl::cutToSound(chunk, tag, 44100, 2));
    EXPECT_EQ(chunk.alen, 3087u * 2 * sizeof(float));
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    EXPECT_FLOAT_EQ(samples[3086 * 2], 0.5f + 3086 * 1e-4f);
    EXPECT_FALSE(sdl::cutToSound(chunk, tag, 44100, 2));  // now it is the sound
}

TEST(AudioLimiter, QuietMixesPassAndLoudOnesStayUnderTheCeiling) {
    constexpr int kRate = 44100;
    sdl::PeakLimiter limiter(kRate);
    // One effect at its loudest passes untouched.
    std::vector<float> quiet(2 * 4410);
    for (std::size_t i = 0; i < quiet.size(); ++i) quiet[i] = 0.9f * static_cast<float>(std::sin(i * 0.05));
    std::vector<float> original = quiet;
    limiter.process(quiet.data(), 4410, 2);
    EXPECT_EQ(quiet, original);

    // Every channel of the mixer on one full-scale tone: never over the ceiling.
    std::vector<float> loud(2 * 4410);
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = sdl::MixerBackend::kChannels * static_cast<float>(std::sin(i * 0.05));
    limiter.process(loud.data(), 4410, 2);
    float peak = 0;
    for (float v : loud) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, sdl::PeakLimiter::kCeiling * 1.000001f);  // a rounding at most
    EXPECT_GT(peak, sdl::PeakLimiter::kCeiling * 0.95f);

    // Afterwards the gain comes back to 1 within a few release times.
    std::vector<float> silence(2 * kRate / 2, 0.0f);
    limiter.process(silence.data(), kRate / 2, 2);
    EXPECT_GT(limiter.gain(), 0.99f);
}

TEST(AudioRecording, TheMostEffectsAtOnceNeverClipTheRecordedMix) {
    enginetest::TempDir dir("mix-recording");
    const std::string tone = dir.file("tone.mp3");
    writeMp3(tone, 0.4f, 330, true, 0.9f);  // as loud as an effect gets
    FileUtils::instance().setAssetRoot(dir.path().string());
    FileUtils::instance().setSearchPaths({});
    std::string error;
    {
        auto recording = desktop::SoundRecording::start(dir.file("mix.raw"), error);
        ASSERT_NE(recording, nullptr) << error;
        // Every channel at once, and then again staggered by a few milliseconds.
        for (int i = 0; i < sdl::MixerBackend::kChannels; ++i) SoundEffectPlayer::instance().playEffect("tone.mp3");
        recording->waitForMix(recording->mixedSeconds() + 0.5);
        for (int i = 0; i < sdl::MixerBackend::kChannels; ++i) {
            SoundEffectPlayer::instance().playEffect("tone.mp3");
            recording->waitForMix(recording->mixedSeconds() + 0.004);
        }
        recording->waitForMix(recording->mixedSeconds() + 0.6);
    }
    const testmix::MixFigures mix = testmix::readRawMix(dir.file("mix.raw"));
    ASSERT_GT(mix.samples, 44100u * 2);
    EXPECT_EQ(mix.clipped, 0);
    EXPECT_GT(mix.peak, 0.9f);  // it did play, and loud
    EXPECT_TRUE(SoundEffectPlayer::instance().isSilentBackend());  // the recording ended
}

TEST(AudioLevels, GainAndPanBecomeMixerLevels) {
    struct Case {
        float pan;
        Uint8 left, right;
    };
    for (const Case& c : {Case{0, 255, 255}, Case{-1, 255, 0}, Case{1, 0, 255}, Case{0.5f, 128, 255},
                          Case{-0.5f, 255, 128}, Case{3, 0, 255}}) {
        Uint8 left = 0, right = 0;
        sdl::panningLevels(c.pan, left, right);
        EXPECT_EQ(left, c.left) << c.pan;
        EXPECT_EQ(right, c.right) << c.pan;
    }
    EXPECT_EQ(sdl::mixerVolume(1.0f), MIX_MAX_VOLUME);
    EXPECT_EQ(sdl::mixerVolume(0.0f), 0);
    EXPECT_EQ(sdl::mixerVolume(2.0f), MIX_MAX_VOLUME);
    EXPECT_EQ(sdl::mixerVolume(-1.0f), 0);
}

}  // namespace
