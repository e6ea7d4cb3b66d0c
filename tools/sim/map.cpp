// `pelmora-sim map`: a whole course in one picture, at 1x, with the
// autopilot's line through it.
#include <cmath>
#include <cstdio>

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "services/ResManager.h"
#include "commands.h"
#include "course.h"
#include "viability.h"
#include "engine/fonts.h"
#include "engine/offscreen.h"
#include "engine/platform.h"
#include "scenes/BaseLevelScene.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"

namespace sim {

namespace {

using engine::Affine;
using engine::Color4B;
using engine::Vec2;

/// Lines and rings drawn over the course.
class MapOverlay : public engine::Node {
public:
    MapOverlay() = default;

    // End points are in the overlay's own coordinates. The overlay stays at the origin with no
    // scale, so they are course points, with x running on from slide to slide.
    struct Segment {
        Vec2 a, b;
        float width;
        Color4B color;
    };

    // Only stores the segment. draw() paints in the order of the calls, so a later line covers an
    // earlier one where they cross.
    void line(Vec2 a, Vec2 b, float width, Color4B color) { _segments.push_back({a, b, width, color}); }
    // A closed polygon of chords between points on the circle. The last chord ends at i + 1 ==
    // sides, a full turn, which meets the start. With 32 sides each chord spans 11.25 degrees and
    // at a radius of 34.4 strays inside the true circle by less than 0.2 points.
    void ring(Vec2 centre, float radius, float width, Color4B color, int sides = 32) {
        for (int i = 0; i < sides; ++i) {
            const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
            const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
            line(centre + Vec2(std::cos(a0), std::sin(a0)) * radius, centre + Vec2(std::cos(a1), std::sin(a1)) * radius,
                 width, color);
        }
    }
    // `size` is half the width of the cross: 16 gives strokes from corner to corner of a 32 by 32
    // square.
    void cross(Vec2 centre, float size, float width, Color4B color) {
        line(centre + Vec2(-size, -size), centre + Vec2(size, size), width, color);
        line(centre + Vec2(-size, size), centre + Vec2(size, -size), width, color);
    }

    // Rebuilds each rectangle from its two end points on every call. The opacity passed down is
    // ignored, so the alpha in a segment's colour is the one that counts.
    void draw(engine::Renderer& renderer, const Affine& nodeToWorld, std::uint8_t) override {
        for (const Segment& s : _segments) {
            const Vec2 d = s.b - s.a;
            const float length = d.length();
            // A segment without length has no direction to turn to and would cover nothing. Path
            // samples at the same spot give such segments.
            if (length <= 0) continue;
            // atan2 measures anticlockwise, hence the minus sign where the clockwise rotation is
            // built.
            const float degrees = engine::radiansToDegrees(std::atan2(d.y, d.x));
            // A thin rectangle along the segment, centred on it.
            const Affine t = nodeToWorld * Affine::translation(s.a.x, s.a.y) * Affine::rotationClockwise(-degrees) *
                             Affine::translation(0.0f, -s.width * 0.5f);
            renderer.drawColorRect(t, engine::Size(length, s.width), s.color);
        }
    }

private:
    // Filled while the slides are built and the run is traced, then read in draw(). Nothing
    // empties it, so one overlay serves one picture.
    std::vector<Segment> _segments;
};

constexpr Color4B kPathColor{214, 30, 160, 255};
constexpr Color4B kHeroColor{255, 255, 255, 150};
constexpr Color4B kEatenColor{40, 200, 60, 255};
constexpr Color4B kMissedColor{230, 40, 40, 255};
constexpr Color4B kOutlineColor{255, 230, 0, 255};
constexpr Color4B kEdgeColor{255, 255, 255, 90};
constexpr Color4B kReachColor{255, 120, 0, 170};

}  // namespace

// Plays the autopilot first if asked, then sets the controller up afresh for the wide picture. The
// run needs a view of one design area, the map one of all slides side by side, so the two stages
// can't share a setup.
int runMap(const MapOptions& o) {
    Environment env;
    if (!startCommandEnvironment(env, o.assets, o.language)) return kExitFailure;
    std::string error;
    int code = kExitOk;
    LevelRun run;
    // Guards each later use of `run`, which holds no path or score unless the autopilot has
    // played.
    bool played = false;
    if (o.autopilot) {
        CourseRecord record;
        Session session;
        LevelDriver driver;
        // The driver keeps a pointer to the record, so the record has to outlive every use of the
        // driver.
        driver.record = &record;
        driver.keepPath = true;
        driver.verbose = o.verbose;
        driver.pilot = o.pilot;
        const engine::Size small(DESIGN_SIZE.width, DESIGN_SIZE.height);
        SharedGuides guides;
        // The order matters, as each step builds on the one before: the recorded course, the
        // guides, the launched session, the run. The first to fail skips the rest and leaves its
        // reason in `error`.
        bool ok = recordCourse(o.level, o.seed, small, driver.pressAge, record, error) &&
                  prepareGuides(o.level, driver, guides, error) &&
                  session.launch(o.level, o.seed, small, false, error) && playLevel(session, driver, run, error);
        if (!ok) {
            std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
            shutdownEnvironment(env);
            return kExitFailure;
        }
        played = true;
        // A diagnosis is no failure: the map is still drawn and shows where the run ended. It goes
        // to stderr, apart from the result on stdout.
        if (!run.diagnosis.empty()) std::fprintf(stderr, "pelmora-sim: autopilot: %s\n", run.diagnosis.c_str());
    }

    auto& controller = engine::SceneController::instance();
    controller.reset();
    const int slides = levelSlideCount(o.level);
    const float width = DESIGN_SIZE.width * static_cast<float>(slides);
    const float height = DESIGN_SIZE.height;
    engine::platform::installTextMeasurer();
    // One design point to the pixel: the design area is the whole course.
    controller.setDesignResolutionSize(width, height, engine::ResolutionPolicy::FILL_AND_CROP);
    controller.setContentScaleFactor(1.0f);
    // Set before the level is cached, so that its files are looked up in the small set.
    engine::FileUtils::instance().setSearchPaths({RESOURCE_SMALL.directory});
    ResManager* res = ResManager::getInstance();
    res->cacheLevel(o.level);
    {
        // The block ends the life of the view and the node tree before the environment is shut
        // down below.
        engine::desktop::OffscreenView view(engine::Size(width, height));
        view.setClearColor(Color4B(COLOR_SCENE_BACKGROUND.r, COLOR_SCENE_BACKGROUND.g, COLOR_SCENE_BACKGROUND.b, 255));
        engine::RefPtr<engine::Node> root(engine::Node::create());
        auto* overlay = new MapOverlay();
        overlay->init();
        overlay->autorelease();
        // Above the slides, which keep the default order, and below the slide names at 11.
        overlay->setLocalZOrder(10);

        for (int n = 1; n <= slides; ++n) {
            CourseSlide* slide = createCourseSlide(o.level, n);
            // A slide that can't be built leaves a gap. The others are still drawn and the picture
            // saved, but the command reports failure and prints no summary.
            if (!slide) {
                std::fprintf(stderr, "pelmora-sim: slide %d_%02d could not be built\n", o.level, n);
                code = kExitFailure;
                continue;
            }
            const float x = DESIGN_SIZE.width * static_cast<float>(n - 1);
            // With the anchor in the corner, the position is the slide's bottom left: slide 3
            // starts two design widths in.
            slide->setAnchorPoint(Vec2(0, 0));
            slide->setPosition(x, 0);
            // As the slide stands when it wakes (a turning obstacle turns about its own point).
            slide->runAnimation();
            slide->stopAnimation();
            root->addChild(slide);
            overlay->line(Vec2(x, 0), Vec2(x, height), 1.0f, kEdgeColor);
            char name[16];
            std::snprintf(name, sizeof name, "%d_%02d", o.level, n);
            engine::Label* label = engine::Label::createWithSystemFont(name, 14);
            label->setTextColor(Color4B(40, 60, 110, 255));
            label->setAnchorPoint(Vec2(0, 1));
            label->setPosition(x + 4, 112);
            label->setLocalZOrder(11);
            root->addChild(label);
            // Where the animated obstacles reach: the far end of a move, the
            // circle a turning one sweeps, the largest swell of a twinkling one.
            for (int p = 1; p <= slide->getLayout().pieceCount; ++p) {
                // Pieces are numbered from 1, as getPiece() below expects, while the array starts
                // at 0.
                const PieceLayout& piece = slide->getLayout().pieces[p - 1];
                const Vec2 c = piece.centre + Vec2(x, 0);
                constexpr float kReach = 34.4f;  // the obstacle outline's corner distance
                if (piece.kind == PieceKind::MOVING_OBSTACLE) {
                    Vec2 d;
                    switch (piece.direction) {
                        case MOVING_DIRECTION_LEFT: d = Vec2(-1, 0); break;
                        case MOVING_DIRECTION_RIGHT: d = Vec2(1, 0); break;
                        case MOVING_DIRECTION_UP: d = Vec2(0, 1); break;
                        case MOVING_DIRECTION_DOWN: d = Vec2(0, -1); break;
                    }
                    const Vec2 end = c + d * piece.distance;
                    overlay->line(c, end, 2.0f, kReachColor);
                    overlay->ring(end, kReach, 2.0f, kReachColor);
                } else if (piece.kind == PieceKind::ROTATING_OBSTACLE) {
                    const engine::Size size = slide->getPiece(p)->getContentSize();
                    // The arm is 0.19 of the piece's diagonal. A piece of 60 by 80 has a diagonal
                    // of 100, so an arm of 19 and a ring of radius 53.4.
                    const float arm = Vec2(size.width, size.height).length() * (0.5f - 0.31f);
                    overlay->ring(c, arm + kReach, 2.0f, kReachColor);
                } else if (piece.kind == PieceKind::TWINKLING_OBSTACLE) {
                    overlay->ring(c, kReach * 1.45f, 2.0f, kReachColor);
                }
            }
            if (o.outlines) {
                for (engine::Node* child : slide->getChildren()) {
                    engine::PhysicsBody* body = child->getPhysicsBody();
                    if (!body) continue;
                    for (engine::PhysicsShape* shape : body->getShapes()) {
                        // World points can go straight to the overlay because the root stands at
                        // the origin. The modulo below joins the last point to the first.
                        const std::vector<Vec2> points = shape->getWorldOutline();
                        for (std::size_t i = 0; i < points.size(); ++i)
                            overlay->line(points[i], points[(i + 1) % points.size()], 1.0f, kOutlineColor);
                    }
                }
            }
        }

        if (played) {
            // A ring at every 20th sample, with the radius he had there, so his growth shows
            // without the rings hiding the course: 100 samples give 5 rings.
            for (std::size_t i = 0; i < run.pathX.size(); i += 20)
                overlay->ring(Vec2(run.pathX[i], run.pathY[i]), run.pathR[i], 1.0f, kHeroColor, 24);
            for (std::size_t i = 1; i < run.pathX.size(); ++i)
                overlay->line(Vec2(run.pathX[i - 1], run.pathY[i - 1]), Vec2(run.pathX[i], run.pathY[i]), 2.0f,
                              kPathColor);
            for (int n = 1; n <= slides; ++n) {
                // Read from the layout and not from the slide nodes, so candies are marked even on
                // a slide that could not be built. A slide without a layout is passed over.
                const SlideLayout* layout = courseSlideLayout(o.level, n);
                for (int p = 1; layout && p <= layout->pieceCount; ++p) {
                    if (layout->pieces[p - 1].kind != PieceKind::CANDY) continue;
                    const Vec2 c = layout->pieces[p - 1].centre + Vec2(DESIGN_SIZE.width * static_cast<float>(n - 1), 0);
                    // Built from level, slide and piece number, to be compared with the names the
                    // run noted as eaten.
                    const std::string id = CandyId{o.level, n, p}.name();
                    bool eaten = false;
                    for (const std::string& e : run.eaten) eaten = eaten || e == id;
                    if (eaten)
                        overlay->ring(c, 24.0f, 3.0f, kEatenColor);
                    else
                        overlay->cross(c, 16.0f, 3.0f, kMissedColor);
                }
            }
        }
        root->addChild(overlay);
        view.drawFrame(*root);
        if (!view.savePng(o.out)) code = kExitFailure;
        root->removeAllChildren();
    }
    if (code == kExitOk) {
        std::printf("%s: %d slides of level %d, %.0f x %.0f pixels", o.out.c_str(), slides, o.level, width, height);
        if (played) std::printf("; autopilot: %s with %d candies", gameStateName(run.state), run.score);
        std::printf("\n");
        if (played) std::printf("%s\n", runJson(o.level, o.seed, run).c_str());
    }
    shutdownEnvironment(env);
    return code;
}

}  // namespace sim
