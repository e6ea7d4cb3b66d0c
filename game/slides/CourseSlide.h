#pragma once
// The one template by which every slide of both courses is built: four
// clouds, the pieces in order, the ground tile last, and one kinematic ground
// body of the slide's polygons. A concrete slide states only its layout.

#include <string>

#include "core/Levels.h"
#include "services/ResManager.h"
#include "slides/Slide.h"
#include "slides/SlideLayout.h"

class CloudSprite;
class GroundSprite;
class ObstacleSprite;

class CourseSlide : public Slide {
public:
    const SlideLayout& getLayout() const { return *_layout; }
    CloudSprite* getCloud(int i) const { return _clouds[i]; }
    /// Piece `number`, counted from 1 in the order the slide creates them.
    engine::Node* getPiece(int number) const { return _pieces[number - 1]; }
    GroundSprite* getGround() const { return _ground; }

protected:
    using GroundGetter = std::string (ResManager::*)() const;

    CourseSlide() = default;
    /// Runs the base initialiser and builds the slide. False when a picture is
    /// missing from the loaded sheets (the sprite reports which).
    bool initWithLayout(const SlideLayout& layout, GroundGetter groundFrame);
    /// runAnimation / stopAnimation of the pieces the layout animates, in its order.
    void runAnimatedPieces();
    void stopAnimatedPieces();

private:
    engine::Node* createPiece(const PieceLayout& piece);
    ObstacleSprite* animatedPiece(int index) const;

    const SlideLayout* _layout = nullptr;
    CloudSprite* _clouds[4] = {};
    engine::Node* _pieces[SlideLayout::kMaxPieces] = {};
    GroundSprite* _ground = nullptr;
};

// Declares Slide_L_NN (NN with two digits); slides/CourseSlides.h declares
// every slide of the course list with it. The unit that defines the slide
// writes its layout() and then PELMORA_DEFINE_SLIDE(L, NN).
#define PELMORA_DECLARE_SLIDE(L, NN)                     \
    class Slide_##L##_##NN final : public CourseSlide {  \
    public:                                              \
        static Slide_##L##_##NN* create();               \
        static const SlideLayout& layout();              \
        bool init() override;                            \
        int getSlideId() override;                       \
        void runAnimation() override;                    \
        void stopAnimation() override;                   \
                                                         \
    private:                                             \
        Slide_##L##_##NN() = default;                    \
    };

#define PELMORA_DEFINE_SLIDE(L, NN)                                                                  \
    Slide_##L##_##NN* Slide_##L##_##NN::create() {                                                   \
        auto* slide = new (std::nothrow) Slide_##L##_##NN();                                         \
        return engine::adoptCreated(slide, slide && slide->init());                                 \
    }                                                                                                \
    bool Slide_##L##_##NN::init() { return initWithLayout(layout(), &ResManager::getFrameNameGround_##L##_##NN); } \
    int Slide_##L##_##NN::getSlideId() { return 100 * L + PELMORA_SLIDE_NUMBER(NN); }               \
    void Slide_##L##_##NN::runAnimation() { runAnimatedPieces(); }                                   \
    void Slide_##L##_##NN::stopAnimation() { stopAnimatedPieces(); }
