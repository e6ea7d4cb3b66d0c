// Sound on SDL_mixer (with SDL's dummy audio driver, so no sound card is
// needed): MP3 effects load and play, several at once, with gain and pan;
// a broken file is refused with a message.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <lame/lame.h>

#include "audio_mixer.h"
#include "desktop_support.h"

using namespace engine;

namespace {

/// A short sine tone encoded as MP3.
void writeMp3(const std::string& path, float seconds, float frequency) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, 44100);
    lame_set_brate(lame, 64);
    lame_set_mode(lame, MONO);
    lame_init_params(lame);
    const int samples = static_cast<int>(44100 * seconds);
    std::vector<short> pcm(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[static_cast<std::size_t>(i)] = static_cast<short>(8000 * std::sin(2 * 3.14159265 * frequency * i / 44100));
    std::vector<unsigned char> mp3(static_cast<std::size_t>(samples + samples / 4 + 7200 * 2));
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, mp3.data(), static_cast<int>(mp3.size()));
    n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    lame_close(lame);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n);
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
