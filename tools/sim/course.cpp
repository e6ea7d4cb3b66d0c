/*
 * Plays a level through once with the hero's physics switched off and notes, after each frame, the
 * solids, goals and uneaten candies near the hero's fixed column. A frame's place in the record is
 * its level age, so the launch, the capture of frame 0 and then one capture per step must keep
 * that order. A table filled beside the captures holds when each randomly moving piece first
 * showed, and a last pass copies those ages onto the recorded outlines. The geometric half
 * answers, for a circle as the hero, which centre heights touch a convex outline and how far a
 * point is from it.
 */
#include "course.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "scenes/BaseLevelScene.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"
#include "core/GameDefines.h"
#include "sprites/TomSprite.h"

namespace sim {

using engine::Vec2;

// With no points the minimum stays above the maximum, so the range tests on the bounds reject the
// outline without a special case.
void Outline::computeBounds() {
    minX = minY = std::numeric_limits<float>::max();
    maxX = maxY = std::numeric_limits<float>::lowest();
    for (Vec2 p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
}

namespace {

/// The part of the vertical line x = x0 inside a convex polygon.
bool sliceConvex(const Vec2* p, int n, float x0, float& lo, float& hi) {
    // Until the first edge is met, lo and hi hold nothing usable, so the first hit sets them and
    // later ones only widen them.
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = p[i];
        const Vec2 b = p[(i + 1) % n];
        // Both ends count, so a line through a corner meets two edges there; the repeated height
        // does no harm. A vertical edge gives its whole length, which also keeps the division
        // below from having a zero divisor. An edge from (0, 0) to (10, 20) cut at x0 = 5 gives t
        // = 0.5 and height 10.
        if ((a.x <= x0 && x0 <= b.x) || (b.x <= x0 && x0 <= a.x)) {
            float y0, y1;
            if (a.x == b.x) {
                y0 = std::min(a.y, b.y);
                y1 = std::max(a.y, b.y);
            } else {
                const float t = (x0 - a.x) / (b.x - a.x);
                y0 = y1 = a.y + t * (b.y - a.y);
            }
            lo = any ? std::min(lo, y0) : y0;
            hi = any ? std::max(hi, y1) : y1;
            any = true;
        }
    }
    return any;
}

// Projects p onto the line through a and b and clamps to the segment, so beyond an end the
// distance is to that end. A segment of no length counts as the point a.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.dot(ab);
    float t = len2 > 0 ? (p - a).dot(ab) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return (a + ab * t - p).length();
}

}  // namespace

// Gives the heights at which the centre of a circle of radius r, standing at x0, touches the
// outline. One range is enough only because a convex outline grown by r is still convex. When the
// result is false, lo and hi are left unwritten.
bool touchingRange(const Outline& outline, float x0, float r, float& lo, float& hi) {
    if (x0 < outline.minX - r || x0 > outline.maxX + r) return false;
    const std::vector<Vec2>& p = outline.points;
    const int n = static_cast<int>(p.size());
    if (n < 3) return false;
    // The outline grown by r is the union of the outline, a disc at every
    // corner and a band along every edge; the line meets each in a range.
    bool any = false;
    auto take = [&](float a, float b) {
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    };
    float a, b;
    if (sliceConvex(p.data(), n, x0, a, b)) take(a, b);
    for (int i = 0; i < n; ++i) {
        const float dx = x0 - p[i].x;
        if (std::fabs(dx) <= r) {
            // Half the height of the corner's disc at this column: with r = 5 and dx = 3 it is 4.
            // The max keeps rounding from handing the root a negative number.
            const float s = std::sqrt(std::max(0.0f, r * r - dx * dx));
            take(p[i].y - s, p[i].y + s);
        }
        const Vec2 e0 = p[i];
        const Vec2 e1 = p[(i + 1) % n];
        const Vec2 d = e1 - e0;
        const float len = d.length();
        // Two equal corners in a row would mean dividing by zero; their discs already cover the
        // spot.
        if (len <= 0) continue;
        // The edge turned by a right angle and scaled to length r: an edge (3, 4) with r = 10
        // gives (-8, 6). The band reaches this far to both sides, so the outline's winding does
        // not matter.
        const Vec2 normal(-d.y / len * r, d.x / len * r);
        const Vec2 band[4] = {e0 + normal, e1 + normal, e1 - normal, e0 - normal};
        if (sliceConvex(band, 4, x0, a, b)) take(a, b);
    }
    return any;
}

// Zero for a point inside, else the distance to the nearest edge. A point is inside when it lies
// on the same side of every edge, which holds for either winding but only for convex outlines; a
// zero cross product decides nothing. An outline without points is as far away as a float can say.
float distanceToOutline(const Outline& outline, Vec2 p) {
    const std::vector<Vec2>& v = outline.points;
    const int n = static_cast<int>(v.size());
    if (n == 0) return std::numeric_limits<float>::max();
    bool inside = n >= 3;
    float sign = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        const Vec2 a = v[i];
        const Vec2 b = v[(i + 1) % n];
        best = std::min(best, distanceToSegment(p, a, b));
        const float c = (b - a).cross(p - a);
        if (c != 0) {
            if (sign == 0) sign = c;
            else if ((c > 0) != (sign > 0)) inside = false;
        }
    }
    return inside ? 0.0f : best;
}

// --- recording -------------------------------------------------------------------------

namespace {

// The result is the place in the record's candy list, or -1 for a candy that is not listed.
int candyIndex(const std::vector<CandyId>& candies, int slide, int piece) {
    for (std::size_t i = 0; i < candies.size(); ++i)
        if (candies[i].slide == slide && candies[i].piece == piece) return static_cast<int>(i);
    return -1;
}

/// The slide a body's node belongs to (its nearest CourseSlide ancestor),
/// and the number of the piece it is or is part of (0: none).
int slideOf(const engine::Node* node, int* piece = nullptr) {
    // Without a slide above the node the result is 0 and the caller's piece number stays as it
    // was.
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (auto* s = dynamic_cast<const CourseSlide*>(n)) {
            if (piece) {
                *piece = 0;
                // Climbs from the node to the slide once per piece, so a body on a child node
                // still finds the piece it belongs to.
                for (int k = 1; k <= s->getLayout().pieceCount; ++k)
                    for (const engine::Node* m = node; m && m != s; m = m->getParent())
                        if (m == s->getPiece(k)) *piece = k;
            }
            return s->getLayout().number;
        }
    }
    return 0;
}

bool drawnAtRandom(const PieceLayout& piece) {
    return piece.kind == PieceKind::MOVING_OBSTACLE || piece.kind == PieceKind::TWINKLING_OBSTACLE;
}

/// Notes the frame in which each piece whose motion is drawn at random first
/// shows on the screen (any part of its body inside the screen's width).
void noteShownPieces(Session& session, int age, std::vector<int>& shown) {
    BaseLevelScene* level = session.level();
    if (!level) return;
    for (Slide* s : level->getAwakeSlides()) {
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide) continue;
        const SlideLayout& layout = slide->getLayout();
        for (int n = 1; n <= layout.pieceCount; ++n) {
            // Slides count from 1, so the first kMaxPieces entries go unused and the table needs
            // room for one slide more than the level has. It is a reference: setting it below
            // writes to the table.
            int& first = shown[static_cast<std::size_t>(layout.number * SlideLayout::kMaxPieces + n - 1)];
            // An age already noted is kept, so a piece that leaves the screen and comes back keeps
            // its first one.
            if (first >= 0 || !drawnAtRandom(layout.pieces[n - 1])) continue;
            const engine::Node* piece = slide->getPiece(n);
            const engine::PhysicsBody* body = piece ? piece->getPhysicsBody() : nullptr;
            if (!body || !body->isInWorld()) continue;
            const engine::Rect bounds = body->getWorldBounds();
            if (bounds.minX() < DESIGN_SIZE.width && bounds.maxX() > 0.0f) first = age;
        }
    }
}

}  // namespace

// Without a level the default geometry comes back, and without a physics world only the state and
// scroll are filled in. Candies get index -1 when no list is given.
FrameGeometry captureGeometry(Session& session, const std::vector<CandyId>* candyIndexList) {
    FrameGeometry g;
    BaseLevelScene* level = session.level();
    if (!level) return g;
    g.state = static_cast<int>(level->getGameState());
    if (!level->getAwakeSlides().empty()) {
        auto* front = dynamic_cast<CourseSlide*>(level->getAwakeSlides().front());
        if (front)
            g.scroll = static_cast<float>(front->getLayout().number - 1) * DESIGN_SIZE.width - front->getPositionX();
    }
    engine::Scene* scene = engine::SceneController::instance().getShownScene();
    engine::PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world) return g;
    const float x0 = BaseLevelScene::TOM_X - kRecordHalfWidth;
    const float x1 = BaseLevelScene::TOM_X + kRecordHalfWidth;
    for (engine::PhysicsBody* body : world->getBodies()) {
        engine::Node* node = body->getNode();
        if (!node || !body->isEnabled()) continue;
        const int tag = node->getTag();
        if (tag == TAG_TOM || tag == TAG_CANDY) continue;
        const engine::Rect bounds = body->getWorldBounds();
        // A cheap test on the whole body before outlines are worked out; each shape is tested
        // again below, since a wide body can reach the column with only some of its shapes.
        if (bounds.maxX() < x0 || bounds.minX() > x1) continue;
        const char kind = tag == TAG_GROUND ? 'g' : tag == TAG_CLOUD ? 'c' : tag == TAG_OBSTACLE ? 'o'
                        : tag == TAG_FLAG   ? 'f' : '?';
        if (kind == '?') continue;
        for (engine::PhysicsShape* shape : body->getShapes()) {
            Outline o;
            o.points = shape->getWorldOutline();
            o.computeBounds();
            if (o.maxX < x0 || o.minX > x1) continue;
            o.kind = kind;
            o.slide = slideOf(node, &o.piece);
            (kind == 'f' ? g.goals : g.solids).push_back(std::move(o));
        }
    }
    // Candies, looked up through their slides (an eaten one is left alone).
    for (Slide* s : level->getAwakeSlides()) {
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide || !slide->isRunning()) continue;
        const SlideLayout& layout = slide->getLayout();
        for (int n = 1; n <= layout.pieceCount; ++n) {
            if (layout.pieces[n - 1].kind != PieceKind::CANDY) continue;
            bool eaten = false;
            for (const CandyId& c : session.eaten())
                if (c.slide == layout.number && c.piece == n) eaten = true;
            if (eaten) continue;
            engine::Node* candy = slide->getPiece(n);
            engine::PhysicsBody* body = candy ? candy->getPhysicsBody() : nullptr;
            if (!body || !body->isInWorld() || body->getShapes().empty()) continue;
            CandyCircle c;
            c.centre = body->getPosition();
            // The scale can be negative on a mirrored node, but a radius cannot.
            c.radius = body->getShapes().front()->getRadius() * std::fabs(candy->getWorldScale().x);
            if (c.centre.x + c.radius < x0 || c.centre.x - c.radius > x1) continue;
            c.index = candyIndexList ? candyIndex(*candyIndexList, layout.number, n) : -1;
            g.candies.push_back(c);
        }
    }
    return g;
}

// On failure `error` says why and the record is left partly filled, so it must not be used.
bool recordCourse(int level, std::uint32_t seed, engine::Size frameSize, int pressAge, CourseRecord& record,
                  std::string& error, bool flatFloors) {
    record = CourseRecord();
    record.level = level;
    record.seed = seed;
    record.pressAge = pressAge;
    const int slides = levelSlideCount(level);
    float flagX = 0;
    for (int n = 1; n <= slides; ++n) {
        const SlideLayout* layout = courseSlideLayout(level, n);
        if (!layout) continue;
        for (int p = 1; p <= layout->pieceCount; ++p) {
            const PieceLayout& piece = layout->pieces[p - 1];
            // Slide by slide and piece by piece: the candy indices in the frames are places in
            // this list, so it must be complete before the first capture.
            if (piece.kind == PieceKind::CANDY) record.candies.push_back(CandyId{level, n, p});
            if (piece.kind == PieceKind::FLAG)
                flagX = static_cast<float>(n - 1) * DESIGN_SIZE.width + piece.centre.x;
        }
    }

    Session session;
    session.setFlatFloors(flatFloors);
    if (!session.launch(level, seed, frameSize, false, error)) return false;
    BaseLevelScene* scene = session.level();
    record.speed = scene->getSpeed();
    // Frames the course takes from the right edge to the hero's column, rounded down: 300 points
    // at a speed of 120 are 2.5 seconds, or 150 frames.
    record.screenFrames =
        static_cast<int>(std::floor((DESIGN_SIZE.width - BaseLevelScene::TOM_X) / record.speed * 60.0f));
    record.expectedCandy = scene->getExpectedCandy();
    TomSprite* tom = scene->getTom();
    record.heroFrame.content = tom->getContentSize();
    record.heroFrame.anchor = tom->getAnchorPoint();
    // Transforms are kept from the nearest parent outwards.
    for (const engine::Node* p = tom->getParent(); p; p = p->getParent())
        record.heroFrame.parents.push_back(p->getNodeToParentTransform());
    if (tom->getParent()) record.heroFrame.parentWorldToNode = tom->getParent()->getWorldToNodeTransform();
    // Nothing can end this run: the hero's body takes no part.
    tom->enablePhysics(false);

    record.frames.push_back(captureGeometry(session, &record.candies));
    std::vector<int> shown(static_cast<std::size_t>((slides + 1) * SlideLayout::kMaxPieces), -1);
    noteShownPieces(session, 0, shown);
    // Gives up 400 seconds' worth of frames, at 60 a second, after the press.
    const int limit = pressAge + 60 * 400;
    while (session.levelAge() < limit) {
        // The press is queued one frame ahead so that the step below delivers it in frame
        // pressAge.
        if (session.levelAge() + 1 == pressAge) {
            engine::Node* start = session.tipStartButton();
            if (!start) {
                error = "the tip dialog has no start button";
                return false;
            }
            session.pressNext(start);
        }
        session.step();
        noteShownPieces(session, session.levelAge(), shown);
        FrameGeometry g = captureGeometry(session, &record.candies);
        // Zero stands for not yet running, so only the first running frame is noted.
        if (g.state == GAME_STATE_RUNNING && record.runningAge == 0) record.runningAge = session.levelAge();
        // The scroll is the course x of the screen's left edge, so the sum is the hero's place on
        // the course; recording goes on until he is 120 points beyond the flag's centre.
        const bool past = g.state == GAME_STATE_RUNNING && BaseLevelScene::TOM_X + g.scroll > flagX + 120.0f;
        record.frames.push_back(std::move(g));
        // Readers find a frame by its level age, so one step must add exactly one frame.
        if (static_cast<int>(record.frames.size()) != session.levelAge() + 1) {
            error = "the level's frames went out of step while recording";
            return false;
        }
        if (past) break;
    }
    record.lastAge = session.levelAge();
    if (record.runningAge == 0) {
        error = "the run never got under way after the start button was pressed";
        return false;
    }
    for (FrameGeometry& g : record.frames) {
        for (Outline& o : g.solids) {
            // Piece 0 belongs to no numbered piece and is passed over, as are pieces with fixed
            // motion; their shownAge keeps its default.
            const SlideLayout* layout = o.piece > 0 ? courseSlideLayout(level, o.slide) : nullptr;
            if (!layout || o.piece > layout->pieceCount || !drawnAtRandom(layout->pieces[o.piece - 1])) continue;
            // A piece is on the screen before it reaches the hero's column.
            o.shownAge = shown[static_cast<std::size_t>(o.slide * SlideLayout::kMaxPieces + o.piece - 1)];
            if (o.shownAge < 0) {
                error = "piece " + std::to_string(o.piece) + " of slide " + std::to_string(o.slide) +
                        " reached the hero without ever being on the screen";
                return false;
            }
        }
    }
    return true;
}

}  // namespace sim
