/*
 * Turns a SlideLayout into sprites and a ground body, then starts and stops the obstacles the
 * layout names. initWithLayout() must succeed before the animation calls, because they read the
 * _layout and _pieces it fills. A sprite that cannot be created ends the build with false, which a
 * slide's create() hands to adoptCreated().
 */
#include "slides/CourseSlide.h"

#include "core/GameConstants.h"
#include "engine/physics.h"
#include "sprites/CandySprite.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/ScenerySprites.h"

using engine::Vec2;

bool CourseSlide::initWithLayout(const SlideLayout& layout, GroundGetter groundFrame) {
    if (!Slide::init()) return false;
    // Only the address is kept, so the layout must outlive the slide; the function-local statics
    // returned by the slides' layout() functions do.
    _layout = &layout;
    getGroundFoundation()->setColor(foundationTint(layout.level));

    // Clouds: the ceiling, hanging from their bottom edges.
    for (int i = 0; i < 4; ++i) {
        CloudSprite* cloud = CloudSprite::create();
        if (!cloud) return false;
        cloud->setAnchorPoint(Vec2(0, 0));
        cloud->setPosition(SLIDE_CLOUD_COLUMN_X[i], layout.cloudBottoms[i]);
        addChild(cloud);
        _clouds[i] = cloud;
    }

    // Pieces, in the slide's order.
    for (int i = 0; i < layout.pieceCount; ++i) {
        engine::Node* piece = createPiece(layout.pieces[i]);
        if (!piece) return false;
        piece->setAnchorPoint(Vec2(0.5f, 0.5f));
        piece->setPosition(layout.pieces[i].centre);
        addChild(piece);
        _pieces[i] = piece;
    }

    // The ground tile, drawn over anything that overlaps it.
    _ground = GroundSprite::create((getResManager()->*groundFrame)());
    if (!_ground) return false;
    _ground->setAnchorPoint(Vec2(0, 0));
    // The tile stands on the ground line, so its centre is half its height above it.
    // SlideLayout::toSlide() relies on the same placement.
    _ground->setPosition(0, GROUND_LINE_Y);
    addChild(_ground);

    // One body of all floor polygons, relative to the tile picture's centre.
    engine::PhysicsBody* body = engine::PhysicsBody::create();
    if (!body) return false;
    for (int i = 0; i < layout.floorCount; ++i) {
        const FloorPolygon& polygon = layout.floor[i];
        body->addShape(engine::PhysicsShapePolygon::create(polygon.vertices, polygon.count, GameBodies::bodyMaterial()));
    }
    GameBodies::makeGroundBody(body);
    _ground->setPhysicsBody(body);
    return true;
}

engine::Node* CourseSlide::createPiece(const PieceLayout& piece) {
    switch (piece.kind) {
        case PieceKind::STATIC_OBSTACLE: {
            StaticObstacleSprite* o = StaticObstacleSprite::create(piece.look);
            if (o && piece.leaned) o->lean();
            return o;
        }
        case PieceKind::MOVING_OBSTACLE:
            return MovingObstacleSprite::create(piece.look, piece.direction, piece.distance);
        case PieceKind::ROTATING_OBSTACLE:
            return RotateObstacleSprite::create(piece.look, piece.rotation);
        case PieceKind::TWINKLING_OBSTACLE: {
            TwinkleObstacleSprite* o = TwinkleObstacleSprite::create(piece.look);
            if (o && piece.leaned) o->lean();
            return o;
        }
        case PieceKind::CANDY: return CandySprite::create();
        case PieceKind::FLAG: return FlagSprite::create();
    }
    // Reached only by a value outside the enum; the null makes initWithLayout() fail.
    return nullptr;
}

// Layouts number pieces from 1 and _pieces is indexed from 0, so number 2 is read from _pieces[1].
// A number out of range, a candy or a flag gives null, which both callers skip.
ObstacleSprite* CourseSlide::animatedPiece(int index) const {
    const int number = _layout->animated[index];
    if (number < 1 || number > _layout->pieceCount) return nullptr;
    const PieceKind kind = _layout->pieces[number - 1].kind;
    if (kind == PieceKind::CANDY || kind == PieceKind::FLAG) return nullptr;
    // The cast is unchecked and relies on the kinds left here being created as obstacle sprites. A
    // new kind that is not an ObstacleSprite must be excluded above.
    return static_cast<ObstacleSprite*>(_pieces[number - 1]);
}

void CourseSlide::runAnimatedPieces() {
    for (int i = 0; i < _layout->animatedCount; ++i)
        if (ObstacleSprite* o = animatedPiece(i)) o->runAnimation();
}

void CourseSlide::stopAnimatedPieces() {
    for (int i = 0; i < _layout->animatedCount; ++i)
        if (ObstacleSprite* o = animatedPiece(i)) o->stopAnimation();
}
