// The two courses as built: what they hold, the rules every floor keeps, and
// how the levels lead into one another.
#include "game_test_support.h"

#include <cmath>
#include <sstream>

#include "core/GameDefines.h"
#include "core/Levels.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelScene_1.h"
#include "scenes/LevelScene_2.h"
#include "services/DataHelper.h"
#include "services/ResManager.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

using namespace engine;
using gametest::GameTest;

namespace {

// The number of vertices of each ground polygon, slide by slide, as the course tables give them.
const char* const kShapeCounts[2] = {
    "4 45 4 4 4444 444 4444 4 44 444 4 4 44 4 5 4 4 4 44 4 4 4 4 4 4 4444 4 4 4 44 44 4",
    "4 444 44 4 4 4 4 4 4 4 444 44 4 4 44 4 45554 4 4 4 4 4 4 44 45554 4 4 4 55554 44 4 4 4 4 44 4 4 4 44 4 "
    "45554 4 44 4",
};

// The tally that census() fills for one level, so that a test can compare a whole level with a
// handful of expected numbers.
struct Census {
    // A slide is empty when it holds no piece of any kind, so one with a lone candy does not
    // count. Leaned counts obstacles alone.
    int slides = 0, empty = 0, candies = 0, flags = 0, leaned = 0;
    std::map<std::string, int> obstacles;  // "static orange" -> count
    // Holds one entry per flag, the number of its slide, so a single comparison checks both how
    // many flags there are and where they stand.
    std::vector<int> flagSlides;
};

// Walks the level's slides from number 1 until courseSlideLayout() returns null. The count of
// slides is thus measured from the layouts themselves and not taken from levelSlideCount().
Census census(int level) {
    Census c;
    // Indexed by the numeric value of PieceKind, so the four obstacle kinds must have the values 0
    // to 3 in this order. Candies and flags take their own branches below and do not reach the
    // lookup.
    const char* kinds[] = {"static", "moving", "rotating", "twinkling"};
    for (int n = 1;; ++n) {
        const SlideLayout* s = courseSlideLayout(level, n);
        if (!s) break;
        ++c.slides;
        if (s->pieceCount == 0) ++c.empty;
        for (int i = 0; i < s->pieceCount; ++i) {
            const PieceLayout& p = s->pieces[i];
            if (p.kind == PieceKind::CANDY) {
                ++c.candies;
            } else if (p.kind == PieceKind::FLAG) {
                ++c.flags;
                c.flagSlides.push_back(n);
            } else {
                // Any look other than orange is counted as white.
                const std::string look = p.look == OBSTACLE_TYPE_ORANGE ? " orange" : " white";
                ++c.obstacles[kinds[static_cast<int>(p.kind)] + look];
                if (p.leaned) ++c.leaned;
            }
        }
    }
    return c;
}

// The maps are compared whole, so a kind that is not listed fails the test as surely as a wrong
// count. In both levels the one flag stands on the last slide but one: 31 of 32 and 43 of 44.
TEST(CourseTest, LevelsHoldThePiecesTheirDescriptionsCount) {
    const Census one = census(1);
    EXPECT_EQ(one.slides, 32);
    EXPECT_EQ(one.empty, 15);
    EXPECT_EQ(one.candies, 16);
    EXPECT_EQ(one.flagSlides, std::vector<int>{31});
    EXPECT_EQ(one.obstacles, (std::map<std::string, int>{{"static orange", 16}, {"static white", 15}}));
    EXPECT_EQ(one.leaned, 3);

    const Census two = census(2);
    EXPECT_EQ(two.slides, 44);
    EXPECT_EQ(two.empty, 13);
    EXPECT_EQ(two.candies, 23);
    EXPECT_EQ(two.flagSlides, std::vector<int>{43});
    EXPECT_EQ(two.obstacles, (std::map<std::string, int>{{"static orange", 16},
                                                          {"static white", 19},
                                                          {"moving orange", 7},
                                                          {"moving white", 4},
                                                          {"rotating orange", 5},
                                                          {"rotating white", 1},
                                                          {"twinkling orange", 4},
                                                          {"twinkling white", 2}}));
    EXPECT_EQ(two.leaned, 5);
    // A second pass over every piece, for rules that counts cannot express.
    for (int level : {1, 2})
        for (int n = 1; courseSlideLayout(level, n); ++n)
            for (int i = 0; i < courseSlideLayout(level, n)->pieceCount; ++i) {
                const PieceLayout& p = courseSlideLayout(level, n)->pieces[i];
                if (p.kind == PieceKind::MOVING_OBSTACLE) {
                    // NoPieceIsBuriedInAFloor relies on this: it treats any move that is neither
                    // up nor down as one to the right.
                    EXPECT_NE(p.direction, MOVING_DIRECTION_LEFT);
                }
                if (p.leaned) {
                    // In level 2 only twinkling obstacles may lean. In level 1 any piece may, and
                    // the counts above show that its obstacles are all static.
                    EXPECT_TRUE(p.kind == PieceKind::TWINKLING_OBSTACLE || level == 1);
                }
            }
}

// Goes round the polygon, wrapping past the last vertex, and looks at the turn at each corner. For
// (0,0), (0,1), (1,1) the edges are (0,1) and (1,0), whose cross product is -1: a right turn, as
// clockwise order wants with y pointing up. The small tolerance lets three vertices in a straight
// line pass.
bool clockwiseConvex(const FloorPolygon& p) {
    for (int i = 0; i < p.count; ++i) {
        const Vec2 a = p.vertices[i], b = p.vertices[(i + 1) % p.count], c = p.vertices[(i + 2) % p.count];
        if ((b - a).cross(c - b) > 1e-3f) return false;  // a left turn
    }
    return true;
}

// Adds nothing to GameTest but a suite name of its own, which it needs because GoogleTest does not
// allow TEST and TEST_F cases to share one suite.
class CourseFloorTest : public GameTest {};

TEST_F(CourseFloorTest, EveryFloorKeepsTheRulesAndFitsItsPicture) {
    // Both levels are cached before the loop, since the sprite frames of their ground pictures are
    // looked up by name below.
    ResManager::getInstance()->cacheLevel(1);
    ResManager::getInstance()->cacheLevel(2);
    for (int level : {1, 2}) {
        // One word per slide, one digit per polygon: level 1's fifth word, 4444, means four
        // polygons of four vertices each. The scheme holds while no polygon has more than nine
        // vertices.
        std::istringstream counts(kShapeCounts[level - 1]);
        for (int n = 1; n <= levelSlideCount(level); ++n) {
            SCOPED_TRACE("slide " + std::to_string(level) + "_" + std::to_string(n));
            const SlideLayout* s = courseSlideLayout(level, n);
            ASSERT_NE(s, nullptr);
            std::string expected;
            // Reads must keep step with n, one word per slide. If the words run out, expected
            // stays empty and the comparison fails for any slide that has a floor.
            counts >> expected;
            std::string actual;
            for (int i = 0; i < s->floorCount; ++i) actual += std::to_string(s->floor[i].count);
            EXPECT_EQ(actual, expected);

            // The picture is the size the polygons presuppose.
            const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(groundFrameName(level, n));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->sourceSize, Size(384, s->groundHeight()));

            const float bottom = s->floorBottom();
            // Floor vertices have their own coordinates, and toSlide() turns them into the
            // slide's. Whatever the height of the picture, the bottom of the floor must land at
            // -66 there.
            EXPECT_NEAR(s->toSlide(Vec2(0, bottom)).y, -66.0f, 1e-3f);
            // Polygon x runs from the middle of the 384 point wide picture, so its left edge is at
            // -192 and the first polygon must start exactly there.
            float previousRight = -192;
            for (int i = 0; i < s->floorCount; ++i) {
                const FloorPolygon& p = s->floor[i];
                EXPECT_TRUE(clockwiseConvex(p)) << "polygon " << i;
                // Each polygon starts at its bottom left corner, goes up the left side, over the
                // surface and down the right side, and ends at its bottom right corner. The checks
                // below depend on that order.
                const Vec2 first = p.vertices[0], last = p.vertices[p.count - 1];
                EXPECT_EQ(first.y, bottom);
                EXPECT_EQ(last.y, bottom);
                EXPECT_EQ(p.vertices[1].x, first.x) << "left side not vertical";
                EXPECT_EQ(p.vertices[p.count - 2].x, last.x) << "right side not vertical";
                EXPECT_EQ(first.x, previousRight) << "polygons do not stand side by side";
                // The next polygon must start at exactly this x, so neither a gap nor an overlap
                // is tolerated between neighbours.
                previousRight = last.x;
                // Leaves out the two bottom corners. Every other vertex must be at 121 or higher
                // in the slide, which is at least 187 points above the floor's bottom.
                for (int v = 1; v < p.count - 1; ++v) EXPECT_GE(s->toSlide(p.vertices[v]).y, 121.0f);
            }
            // The last polygon ends at the picture's right edge or 5 points short of it; no other
            // end is accepted.
            EXPECT_TRUE(previousRight == 192 || previousRight == 187) << previousRight;
        }
    }
}

/// How far a point lies inside a convex clockwise polygon (negative outside).
float depthInside(Vec2 q, const std::vector<Vec2>& polygon) {
    // Larger than any real distance here, so the first edge replaces it.
    float depth = 1e9f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const Vec2 edge = b - a;
        // Clockwise in y-up space: the inside is on the right of each edge.
        const float d = edge.cross(q - a) / edge.length();
        // The smallest value over all edges decides. In a clockwise unit square the point (0.25,
        // 0.5) gives d = -0.25 for the left edge, so its depth is 0.25. A point outside has at
        // least one edge with a positive d, which makes the result negative.
        depth = std::min(depth, -d);
    }
    return depth;
}

// Samples points on each piece's outline and measures how deep each lies in every floor polygon of
// its slide. Depth is a valid measure because the floors are convex and clockwise, which
// EveryFloorKeepsTheRulesAndFitsItsPicture checks.
TEST(CourseTest, NoPieceIsBuriedInAFloor) {
    const float resting = 0.5f;  // a piece may sit on the floor, not in it
    for (int level : {1, 2}) {
        for (int n = 1; n <= levelSlideCount(level); ++n) {
            const SlideLayout* s = courseSlideLayout(level, n);
            SCOPED_TRACE("slide " + std::to_string(level) + "_" + std::to_string(n));
            std::vector<std::vector<Vec2>> floors;
            for (int i = 0; i < s->floorCount; ++i) {
                std::vector<Vec2> poly;
                // Pieces are placed in slide coordinates, so the floors are converted to them
                // before the two are compared.
                for (int v = 0; v < s->floor[i].count; ++v) poly.push_back(s->toSlide(s->floor[i].vertices[v]));
                floors.push_back(poly);
            }
            for (int i = 0; i < s->pieceCount; ++i) {
                const PieceLayout& p = s->pieces[i];
                if (p.kind == PieceKind::FLAG) continue;
                // Points of the piece's outline at its built place (and, for a moving
                // obstacle, at the far end of its move; a twinkling one at full swell;
                // a rotating one along the circle its corners sweep).
                std::vector<Vec2> outline;
                if (p.kind == PieceKind::CANDY) {
                    for (int k = 0; k < 32; ++k) {
                        const float a = 2 * kPi * static_cast<float>(k) / 32;
                        outline.push_back(p.centre + Vec2(std::cos(a), std::sin(a)) * CANDY_BODY_RADIUS);
                    }
                } else {
                    const float scale = p.kind == PieceKind::TWINKLING_OBSTACLE ? 1.45f : 1.0f;
                    // A negative clockwise angle: a leaned piece is turned 45 degrees
                    // anticlockwise.
                    const Affine turn = Affine::rotationClockwise(p.leaned ? -45.0f : 0.0f);
                    // A moving obstacle gets a second centre below, so its outline is tested at
                    // both ends of its move; other kinds have this one place.
                    std::vector<Vec2> centres{p.centre};
                    if (p.kind == PieceKind::MOVING_OBSTACLE) {
                        const Vec2 by = p.direction == MOVING_DIRECTION_UP     ? Vec2(0, p.distance)
                                        : p.direction == MOVING_DIRECTION_DOWN ? Vec2(0, -p.distance)
                                                                               : Vec2(p.distance, 0);
                        centres.push_back(p.centre + by);
                    }
                    for (Vec2 c : centres)
                        for (Vec2 v : OBSTACLE_OUTLINE) outline.push_back(c + turn.applyLinear(v * scale));
                    if (p.kind == PieceKind::ROTATING_OBSTACLE) {
                        // The picture's centre circles the position 19% of 56 points off each axis.
                        const float reach = 0.19f * 56.0f * std::sqrt(2.0f) + std::sqrt(28.0f * 28.0f + 20.0f * 20.0f);
                        for (int k = 0; k < 48; ++k) {
                            const float a = 2 * kPi * static_cast<float>(k) / 48;
                            outline.push_back(p.centre + Vec2(std::cos(a), std::sin(a)) * reach);
                        }
                    }
                }
                for (const auto& floor : floors)
                    for (Vec2 q : outline)
                        EXPECT_LT(depthInside(q, floor), resting) << "piece " << i + 1 << " at " << q.x << "," << q.y;
            }
        }
    }
}

class CourseLevelTest : public GameTest {};

TEST_F(CourseLevelTest, EverySlideCoversATallScreenWithSkyAndEarth) {
    // A screen taller than the design sees up to SCENERY_REACH points above and
    // below the design area: every slide's clouds and foundation must reach
    // that far across its whole width, or the tall phone shows empty bands.
    const float top = DESIGN_SIZE.height + SCENERY_REACH, bottom = -SCENERY_REACH;
    for (int level = 1; level <= 2; ++level) {
        // Must come before the slides are created, as their sprites are measured below.
        ResManager::getInstance()->cacheLevel(level);
        for (int n = 1; n <= levelSlideCount(level); ++n) {
            CourseSlide* slide = createCourseSlide(level, n);
            ASSERT_NE(slide, nullptr);
            const Rect earth = slide->getGroundFoundation()->getBoundingBox();
            EXPECT_LE(earth.minY(), bottom) << "slide " << level << "_" << n;
            EXPECT_LE(earth.minX(), 0.0f);
            EXPECT_GE(earth.maxX(), DESIGN_SIZE.width);
            // The clouds, left to right, overlap or touch, up to where the next
            // slide's first column takes over.
            const float first = slide->getCloud(0)->getBoundingBox().minX();
            // Starts at the first cloud's own left edge, so that cloud passes the overlap check by
            // itself and each later one is held against the right edge of the one before.
            float covered = first;
            for (int i = 0; i < 4; ++i) {
                const Rect cloud = slide->getCloud(i)->getBoundingBox();
                EXPECT_GE(cloud.maxY(), top) << "slide " << level << "_" << n << " cloud " << i + 1;
                EXPECT_LE(cloud.minX(), covered);
                covered = cloud.maxX();
            }
            EXPECT_LE(first, 0.0f);
            // If the first cloud starts at -20, the row may end 20 points short of the design
            // width, because the next slide's clouds start that much early too.
            EXPECT_GE(covered, DESIGN_SIZE.width + first);
        }
    }
}

TEST_F(CourseLevelTest, AFreshLevelHasThreeSlidesOnAndTheRestQueued) {
    // Three awake slides plus 29 or 41 sleeping ones make the 32 and 44 that the census counts.
    // Slide ids are the level times 100 plus the slide's number, so level 2 starts at 201.
    for (auto [number, sleeping, firstId] : {std::tuple{1, 29u, 101}, {2, 41u, 201}}) {
        SceneController::instance().reset();
        Scene* scene = number == 1 ? LevelScene_1::create() : LevelScene_2::create();
        SceneController::instance().runWithScene(scene);
        BaseLevelScene* level = levels::levelOf(scene);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getSleepingSlides().size(), sleeping);
        ASSERT_EQ(level->getAwakeSlides().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            Slide* s = level->getAwakeSlides().at(static_cast<std::size_t>(i));
            EXPECT_EQ(s->getSlideId(), firstId + i);
            // With the anchor at the middle of the left side, x is a slide's left edge, so steps
            // of 384 put the slides edge to edge.
            EXPECT_EQ(s->getPosition(), Vec2(384.0f * static_cast<float>(i), level->getPosCenterY()));
            EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0.5f));
        }
        // The queue goes on where the awake slides end: 104 in level 1, 204 in level 2.
        EXPECT_EQ(level->getSleepingSlides().front()->getSlideId(), firstId + 3);
    }
}

TEST_F(CourseLevelTest, ButtonsLeadToTheRightFreshLevel) {
    struct Case {
        int from;
        bool next;
        int to;
    } cases[] = {{1, false, 1}, {1, true, 2}, {2, false, 2}, {2, true, 1}};
    for (const Case& c : cases) {
        SceneController::instance().reset();
        // The saved level is 2 in every case, so in the two cases that lead to level 1 a button
        // that saved its target would be noticed.
        SettingsStore::instance().setInt(DataHelper::KEY_LEVEL, 2);
        SceneController::instance().runWithScene(c.from == 1 ? LevelScene_1::create() : LevelScene_2::create());
        BaseLevelScene* old = gametest::runningLevel();
        // The tip dialog is closed first, as a player would have to before playing. The new level
        // must then show one again.
        old->onTipDialogClosed();
        seconds(0.5f);
        c.next ? old->nextLevel() : old->retry();
        EXPECT_EQ(DataHelper::getLevel(), 2);  // only a win writes the saved level
        seconds(1.0f);
        EXPECT_EQ(gametest::runningLevel(), old);  // the old scene shows for the first half of the fade
        // The old level is still there 1.0 second after the press and the new one must be by 1.2
        // seconds. From here on the old pointer is compared but no longer followed.
        seconds(0.2f);
        BaseLevelScene* fresh = gametest::runningLevel();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->getGameLevel(), c.to);
        EXPECT_EQ(fresh->getScore(), 0);
        EXPECT_EQ(fresh->getProgressSlider()->getValue(), 0);
        EXPECT_FLOAT_EQ(fresh->getTom()->getScale(), 0.478f);
        EXPECT_NE(fresh->getTipDialog(), nullptr);
        // Brings the time since the press to 2.2 seconds, by when the fade must have ended and the
        // level's own scene must be the running one.
        seconds(1.0f);
        EXPECT_FALSE(SceneController::instance().getRunningScene()->isTransition());
    }
}

}  // namespace
