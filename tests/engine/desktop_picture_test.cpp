// Offscreen pictures: the renderer puts colour layers, sprites (rotated,
// scaled, anchored, trimmed, clipped, tinted), cascading opacity and the
// fade transition where they belong. Design area 100 x 100 points on a
// 200 x 200 frame: one point is two pixels, pixel y runs down.
#include <filesystem>
#include <optional>
#include <vector>

#include <SDL_image.h>

#include "desktop_support.h"
#include "sdl_renderer.h"

using namespace engine;
using namespace desktoptest;

namespace {

struct Sample {
    int x, y;
    Color4B color;
};

void expectSamples(const desktop::OffscreenView& view, const std::vector<Sample>& samples, const std::string& what) {
    for (const Sample& s : samples) {
        const Color4B got = view.pixelAt(s.x, s.y);
        EXPECT_TRUE(near(got, s.color, 4)) << what << ": pixel (" << s.x << ", " << s.y << ") is " << describe(got)
                                           << ", expected " << describe(s.color);
    }
}

class PictureTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        useOffscreen(Size(200, 200), Size(100, 100));
        loadTestSheet();
        _scene = Scene::create();
        SceneController::instance().runWithScene(_scene);
    }
    Scene* _scene = nullptr;
};

TEST_F(PictureTest, ColorLayerBlendsItsColourAndAlphaOverWhatIsBehind) {
    _scene->addChild(ColorLayer::create(Color4B(255, 255, 255, 255)));
    ColorLayer* half = ColorLayer::create(Color4B(255, 0, 0, 128), 50, 50);
    _scene->addChild(half);
    ColorLayer* onBlack = ColorLayer::create(Color4B(0, 0, 255, 64), 20, 20);
    onBlack->setPosition(70, 70);
    _scene->addChild(onBlack);
    drawFrame();
    keepPicture("color_layers");
    // Over white: 128/255 red plus 127/255 white; the corner outside stays white.
    // The blue layer sits on white too: (191, 191, 255).
    expectSamples(*_view,
                  {{50, 150, Color4B(255, 127, 127, 255)},
                   {150, 150, kWhite},
                   {98, 102, Color4B(255, 127, 127, 255)},
                   {102, 98, kWhite},
                   {160, 40, Color4B(191, 191, 255, 255)}},
                  "layers over white");

    // Over the black clear colour alpha darkens instead.
    _scene->removeAllChildren();
    _scene->addChild(ColorLayer::create(Color4B(255, 0, 0, 128), 50, 50));
    drawFrame();
    expectSamples(*_view, {{50, 150, Color4B(128, 0, 0, 255)}, {150, 50, kBlack}}, "layer over black");
}

TEST_F(PictureTest, SpritesCoverTheirPixelsRotatedScaledAndAnchored) {
    // Samples in the four quadrants of where each picture must land.
    struct Case {
        const char* frame;
        float rotation, scale;
        Vec2 anchor, position;
        std::vector<Sample> samples;
    };
    const std::vector<Sample> upright = {{76, 90, kRed},   {124, 90, kGreen}, {76, 110, kBlue},
                                         {124, 110, kWhite}, {64, 100, kBlack}, {100, 80, kBlack},
                                         {136, 100, kBlack}, {100, 120, kBlack}};
    // A quarter turn clockwise: top left goes to the top right, and so on.
    const std::vector<Sample> quarter = {{90, 76, kBlue},   {110, 76, kRed},   {110, 124, kGreen},
                                         {90, 124, kWhite}, {80, 100, kBlack}, {120, 100, kBlack},
                                         {100, 64, kBlack}, {100, 136, kBlack}};
    // A quarter turn the other way.
    const std::vector<Sample> backQuarter = {{90, 76, kGreen}, {110, 76, kWhite}, {110, 124, kBlue}, {90, 124, kRed}};
    const std::vector<Sample> halfTurn = {{88, 96, kWhite}, {112, 96, kBlue}, {88, 104, kGreen}, {112, 104, kRed}};
    // Anchored at its lower-left corner at (10, 10): pixels x 20..52, y 164..180.
    const std::vector<Sample> corner = {{24, 168, kRed},   {48, 168, kGreen}, {24, 177, kBlue},
                                        {48, 177, kWhite}, {18, 172, kBlack}, {24, 182, kBlack},
                                        {54, 172, kBlack}, {24, 162, kBlack}};
    // An eighth turn: the quadrant centres move off the axes.
    const std::vector<Sample> eighth = {{94, 83, kRed}, {117, 106, kGreen}, {83, 94, kBlue}, {106, 117, kWhite}};
    const std::vector<Case> cases = {
        {"quad", 45, 2, {0.5f, 0.5f}, {50, 50}, eighth},
        {"turned", 45, 2, {0.5f, 0.5f}, {50, 50}, eighth},
        {"quad", 0, 2, {0.5f, 0.5f}, {50, 50}, upright},
        {"turned", 0, 2, {0.5f, 0.5f}, {50, 50}, upright},
        {"quad", 90, 2, {0.5f, 0.5f}, {50, 50}, quarter},
        {"turned", 90, 2, {0.5f, 0.5f}, {50, 50}, quarter},
        {"quad", -90, 2, {0.5f, 0.5f}, {50, 50}, backQuarter},
        {"turned", 270, 2, {0.5f, 0.5f}, {50, 50}, backQuarter},
        {"quad", 180, 1, {0.5f, 0.5f}, {50, 50}, halfTurn},
        {"turned", 180, 1, {0.5f, 0.5f}, {50, 50}, halfTurn},
        {"quad", 0, 1, {0.0f, 0.0f}, {10, 10}, corner},
        {"turned", 0, 1, {0.0f, 0.0f}, {10, 10}, corner},
    };
    for (const Case& c : cases) {
        _scene->removeAllChildren();
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr) << c.frame;
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(c.position);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        _scene->addChild(sprite);
        drawFrame();
        const std::string what = std::string(c.frame) + " turned " + std::to_string(static_cast<int>(c.rotation)) +
                                 " scaled " + std::to_string(static_cast<int>(c.scale));
        keepPicture("sprite_" + std::string(c.frame) + "_" + std::to_string(static_cast<int>(c.rotation)) + "_" +
                    std::to_string(static_cast<int>(c.scale)));
        expectSamples(*_view, c.samples, what);
    }
}

TEST_F(PictureTest, NestedTransformsComposeParentScaleAndRotation) {
    // The parent turns a quarter and doubles; the child sits at the parent's centre.
    Node* parent = Node::create();
    parent->setContentSize(Size(20, 20));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(50, 50);
    parent->setScale(2);
    parent->setRotation(90);
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned");
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(10, 10);
    parent->addChild(sprite);
    _scene->addChild(parent);
    drawFrame();
    expectSamples(*_view, {{90, 76, kBlue}, {110, 76, kRed}, {110, 124, kGreen}, {90, 124, kWhite}}, "nested");
}

TEST_F(PictureTest, TrimmedFrameSitsAtItsOffsetInsideTheSourceBox) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 0);
    _scene->addChild(sprite);
    drawFrame();
    keepPicture("trimmed");
    // Trimmed 8x8 centred at source centre + (6, -4): x 18..26, y 8..16 points (y up)
    // -> pixels x 36..52, y 168..184.
    expectSamples(*_view,
                  {{38, 170, kYellow}, {50, 182, kYellow}, {44, 176, kYellow},
                   {34, 176, kBlack}, {54, 176, kBlack}, {44, 166, kBlack}, {44, 186, kBlack}},
                  "trimmed");
}

TEST_F(PictureTest, SliderProgressIsClippedToTheValue) {
    Slider* slider = Slider::create();
    ASSERT_TRUE(slider->loadBarTexture("bar"));
    ASSERT_TRUE(slider->loadProgressBarTexture("fill"));
    slider->setAnchorPoint(Vec2(0.5f, 0.5f));
    slider->setPosition(50, 50);
    slider->setMaximum(100);
    slider->setValue(25);
    _scene->addChild(slider);
    drawFrame();
    keepPicture("slider");
    // The bar is 40 x 8 pixels from x 80 to 120; a quarter of it (to x 90) is filled.
    const Color4B grey(128, 128, 128, 255);
    expectSamples(*_view, {{82, 100, kGreen}, {88, 100, kGreen}, {92, 100, grey}, {118, 100, grey}}, "25%");
    slider->setValue(0);
    drawFrame();
    expectSamples(*_view, {{82, 100, grey}}, "0%");
    slider->setValue(100);
    drawFrame();
    expectSamples(*_view, {{82, 100, kGreen}, {118, 100, kGreen}}, "100%");
}

TEST_F(PictureTest, NeighboursThatShareAnEdgeLeaveNoSeamAndNoOverlap) {
    // Half-transparent strips side by side at fractional places, upright and
    // turned a quarter: along a line across them every pixel is blended once.
    const float widths[] = {7.3f, 11.55f, 5.2f, 9.05f};
    for (float rotation : {0.0f, 90.0f}) {
        _scene->removeAllChildren();
        Node* row = Node::create();
        row->setContentSize(Size(33.1f, 10));
        row->setAnchorPoint(Vec2(0.5f, 0.5f));
        row->setPosition(50, 50);
        row->setRotation(rotation);
        float x = 0.0f;
        for (float w : widths) {
            ColorLayer* strip = ColorLayer::create(Color4B(255, 0, 0, 128), w, 10);
            strip->setPosition(x, 0);
            row->addChild(strip);
            x += w;
        }
        _scene->addChild(row);
        drawFrame();
        // The strips run from 33.45 to 66.55 points along the row: pixels 68..132.
        for (int along = 68; along < 132; ++along) {
            const Color4B got = rotation == 0.0f ? pixel(along, 100) : pixel(100, along);
            EXPECT_TRUE(near(got, Color4B(128, 0, 0, 255))) << "turned " << rotation << ", pixel " << along << " is "
                                                             << describe(got);
        }
    }
}

TEST_F(PictureTest, TintAndOpacityMultiplyTheSprite) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("white");
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(5);  // 20 x 20 points, pixels x 0..40, y 160..200
    sprite->setColor(Color3B{255, 128, 0});
    _scene->addChild(sprite);
    drawFrame();
    expectSamples(*_view, {{20, 180, Color4B(255, 128, 0, 255)}}, "tinted");
    sprite->setOpacity(128);
    drawFrame();
    expectSamples(*_view, {{20, 180, Color4B(128, 64, 0, 255)}}, "tinted, half opaque");
}

TEST_F(PictureTest, CascadingOpacityMultipliesIntoChildren) {
    struct Case {
        bool cascade;
        Color4B expected;
    };
    // A blue child of a half-opaque parent, over white.
    for (const Case& c : {Case{true, Color4B(127, 127, 255, 255)}, Case{false, Color4B(0, 0, 255, 255)}}) {
        _scene->removeAllChildren();
        _scene->addChild(ColorLayer::create(Color4B(255, 255, 255, 255)));
        Node* parent = Node::create();
        parent->setOpacity(128);
        parent->setCascadeOpacityEnabled(c.cascade);
        Node* middle = Node::create();
        middle->setCascadeOpacityEnabled(true);
        middle->addChild(ColorLayer::create(Color4B(0, 0, 255, 255), 50, 50));
        Sprite* sprite = Sprite::createWithSpriteFrameName("white");
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(60, 60);
        sprite->setScale(5);
        sprite->setColor(Color3B{0, 0, 255});
        middle->addChild(sprite);
        parent->addChild(middle);
        _scene->addChild(parent);
        drawFrame();
        keepPicture(c.cascade ? "cascade_on" : "cascade_off");
        const std::string what = c.cascade ? "cascading" : "not cascading";
        expectSamples(*_view, {{50, 150, c.expected}, {140, 60, c.expected}, {150, 150, kWhite}}, what);
    }
}

TEST_F(PictureTest, FadeTransitionPassesThroughItsColourHalfway) {
    _scene->addChild(ColorLayer::create(Color4B(255, 0, 0, 255)));
    drawFrame();
    expectSamples(*_view, {{100, 100, kRed}}, "before");

    Scene* next = Scene::create();
    next->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    SceneController::instance().replaceScene(TransitionFade::create(1.0f, next, Color3B{255, 255, 255}));
    struct Step {
        int frames;  // at 60 per second, counted from the start of the fade
        Color4B expected;
        int tolerance;
    };
    // Red fades to white in the first half, white to blue in the second.
    const Step steps[] = {{15, Color4B(255, 128, 128, 255), 6},
                          {30, kWhite, 3},
                          {45, Color4B(128, 128, 255, 255), 6},
                          {61, kBlue, 3}};
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.frames; ++done) drawFrame();
        if (s.frames == 30) keepPicture("fade_halfway");
        const Color4B got = pixel(100, 100);
        EXPECT_TRUE(near(got, s.expected, s.tolerance))
            << "after " << s.frames << " frames: " << describe(got) << ", expected " << describe(s.expected);
    }
    EXPECT_EQ(SceneController::instance().getRunningScene(), next);
}

TEST_F(PictureTest, ASheetWhoseTextureIsBrokenIsRefusedNamingTheFile) {
    const std::string png = *FileUtils::readFile(_assets->file("test.png"));  // 64 x 32, as its sheet says
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(IMG_SavePNG(small, _assets->file("small.png").c_str()), 0);
    SDL_FreeSurface(small);
    const std::string smaller = *FileUtils::readFile(_assets->file("small.png"));
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
    };
    const Case cases[] = {{"missing", std::nullopt},
                          {"empty", std::string()},
                          {"truncated", png.substr(0, png.size() / 2)},
                          {"undecodable", std::string("not a picture at all")},
                          {"narrower than its sheet", smaller}};
    setLogQuiet(false);
    for (const Case& c : cases) {
        const std::string name = std::string("broken ") + c.what;
        const std::string texture = _assets->file(name + ".png");
        if (c.bytes) _assets->write(name + ".png", *c.bytes);
        _assets->write(name + ".plist", sheetText(frameEntry(name, "{{0,0},{8,8}}", false, "{0,0}", "{8,8}"),
                                                  name + ".png"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile(name + ".plist")) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(texture), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName(name), nullptr) << c.what;
    }
    setLogQuiet(true);
    // Mended, the same sheet loads.
    _assets->write("broken truncated.png", png);
    EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("broken truncated.plist"));
}

TEST_F(PictureTest, FrameWhoseTextureGoesMissingIsReportedOnceAndDrawingGoesOn) {
    // Its sheet was added while the picture was there; then the file went, and
    // a new view draws.
    std::filesystem::copy_file(_assets->file("test.png"), _assets->file("gone.png"));
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("gone.plist"));
    std::filesystem::remove(_assets->file("gone.png"));
    useOffscreen(Size(200, 200), Size(100, 100));
    Sprite* broken = Sprite::createWithSpriteFrameName("missing");
    ASSERT_NE(broken, nullptr);
    broken->setScale(10);
    _scene->addChild(broken);
    ColorLayer* after = ColorLayer::create(Color4B(0, 255, 0, 255), 10, 10);
    _scene->addChild(after);
    setLogQuiet(true);
    const unsigned before = logWarningCount();
    drawFrame();
    drawFrame();
    drawFrame();
    EXPECT_EQ(logWarningCount(), before + 1);
    expectSamples(*_view, {{10, 190, kGreen}}, "layer after the broken sprite");
}

TEST_F(PictureTest, ViewportCropsTheDesignAreaOfAWideFrame) {
    // 400 x 200 pixels for 100 x 100 points: scale 4, the visible part is 100 x 50
    // points from y 25 to 75. A layer at the visible origin shows at the top left... of the bottom.
    useOffscreen(Size(400, 200), Size(100, 100));
    Scene* scene = Scene::create();
    SceneController::instance().replaceScene(scene);
    ColorLayer* layer = ColorLayer::create(Color4B(255, 0, 0, 255), 10, 10);
    layer->setPosition(0, 25);
    scene->addChild(layer);
    drawFrame();
    EXPECT_EQ(SceneController::instance().getVisibleOrigin(), Vec2(0, 25));
    expectSamples(*_view, {{4, 196, kRed}, {36, 164, kRed}, {44, 196, kBlack}, {4, 156, kBlack}}, "wide frame");
}

TEST_F(PictureTest, ASceneInAFrameOfAnotherShapeShowsWhatItWasBuiltForWithTheSurroundAround) {
    // Built for 100 x 100 points on 200 x 200 pixels; the frame becomes
    // 400 x 200: the scene fills the middle 200 x 200, and what it draws past
    // its part of the plane (a backdrop reaching far out) is covered.
    const Color4B surround(16, 22, 31, 255);
    SceneController::instance().setSurroundColor(surround);
    ColorLayer* backdrop = ColorLayer::create(Color4B(255, 0, 0, 255), 300, 300);
    backdrop->setPosition(-100, -100);
    _scene->addChild(backdrop);
    ColorLayer* corner = ColorLayer::create(Color4B(0, 255, 0, 255), 10, 10);
    _scene->addChild(corner);
    useOffscreen(Size(400, 200), Size(100, 100));
    drawFrame();
    keepPicture("kept_shape");
    expectSamples(*_view,
                  {{50, 100, surround}, {99, 100, surround}, {100, 100, kRed}, {299, 100, kRed}, {300, 100, surround},
                   {104, 196, kGreen}, {104, 4, kRed}},
                  "the scene kept in the middle");
    // The next scene is built for the new frame and fills it.
    Scene* next = Scene::create();
    next->addChild(ColorLayer::create(Color4B(0, 0, 255, 255), 100, 100));
    SceneController::instance().replaceScene(next);
    drawFrame();
    expectSamples(*_view, {{10, 180, kBlue}, {390, 180, kBlue}}, "the next scene");
    SceneController::instance().setSurroundColor(kBlack);
}

TEST_F(PictureTest, SavedPngHoldsTheFrame) {
    _scene->addChild(ColorLayer::create(Color4B(10, 20, 30, 255)));
    drawFrame();
    const std::string path = _assets->file("frame.png");
    ASSERT_TRUE(_view->savePng(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 200);
    EXPECT_EQ(loaded->h, 200);
    SDL_FreeSurface(loaded);
    setLogQuiet(true);
    EXPECT_FALSE(_view->savePng(_assets->file("no/such/folder/frame.png")));

    // A node drawn on its own, outside the running scene, at another frame size.
    ColorLayer* layer = ColorLayer::create(Color4B(200, 0, 0, 255), 50, 100);
    const std::string alone = _assets->file("alone.png");
    ASSERT_TRUE(desktop::renderFrameOffscreen(*layer, Size(60, 40), alone));
    SDL_Surface* picture = IMG_Load(alone.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 60);
    EXPECT_EQ(picture->h, 40);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    // 100 x 100 points on 60 x 40 pixels: scale 0.6, the left half (30 pixels) is the layer.
    EXPECT_TRUE(near(at(10, 20), Color4B(200, 0, 0, 255))) << describe(at(10, 20));
    EXPECT_TRUE(near(at(50, 20), kBlack)) << describe(at(50, 20));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(picture);
}

}  // namespace
