#include "scenes/LevelScene.h"

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "engine/file_utils.h"
#include "engine/platform.h"
#include "engine/scene_controller.h"
#include "engine/sprite.h"
#include "scenes/BaseLevelScene.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"

namespace levels {

bool queueCourse(BaseLevelScene* level, int levelNumber) {
    const int slides = levelSlideCount(levelNumber);
    for (int n = 1; n <= slides; ++n) {
        CourseSlide* slide = createCourseSlide(levelNumber, n);
        if (!slide) return false;
        level->pushBackSleepingSlide(slide);
    }
    for (int i = 0; i < 3; ++i) level->wakeUpSleepingSlide();
    return true;
}

int progressMaxValue(int slides) {
    const float w = DESIGN_SIZE.width;
    return static_cast<int>(((w * static_cast<float>(slides) - w) - 192.0f) - 4.0f);
}

std::string cannotBuild(int levelNumber) {
    const std::string& sheet = engine::SpriteFrameCache::instance().lastError();
    return "level " + std::to_string(levelNumber) + " could not be built (" +
           (sheet.empty() ? std::string("see the messages above") : sheet) + "); are the assets at " +
           engine::FileUtils::instance().getAssetRoot() + " complete?";
}

void whenSheetsHere(int levelNumber, std::function<void()> then) {
    engine::platform::awaitFiles(levelSheets(levelNumber), std::move(then));
}

void fadeTo(int levelNumber, engine::Scene* (*create)()) {
    // Asked again while the sheets are on their way (a second press): one fade.
    static bool asked = false;
    if (asked) return;
    asked = true;
    whenSheetsHere(levelNumber, [levelNumber, create] {
        asked = false;
        auto& controller = engine::SceneController::instance();
        engine::Scene* next = create();
        if (!levelOf(next)) {
            controller.fail(cannotBuild(levelNumber));
            return;
        }
        controller.replaceScene(engine::TransitionFade::create(2.1f, next, COLOR_TRANSITION));
    });
}

BaseLevelScene* levelOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<BaseLevelScene*>(child)) return level;
    return nullptr;
}

}  // namespace levels
