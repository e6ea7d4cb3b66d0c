#include "app/GameApplication.h"

#include <algorithm>

#include "core/Levels.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"
#include "engine/sprite.h"
#include "play/DemoPlayer.h"
#include "play/TestHooks.h"
#include "scenes/LevelScene.h"
#include "services/DataHelper.h"

engine::platform::Config GameApplication::platformConfig() {
    engine::platform::Config config;
    config.organisation = "Pelmora";
    config.app = "pelmora";
    config.windowTitle = WINDOW_TITLE;
    config.designSize = DESIGN_SIZE;
    // Latin in DejaVu Sans (its condensed face: the longest lines at size 25
    // must fit the 384-point panels), Chinese in WenQuanYi Micro Hei.
    config.fontFamilies = {"DejaVu Sans Condensed", "DejaVu Sans", "WenQuanYi Micro Hei"};
    config.fontInstallHint = "install fonts-dejavu-core, fonts-dejavu-extra and fonts-wqy-microhei";
    config.settingsFile = "settings.txt";
    // Every settings file the game has written starts so.
    config.settingsHeader = "pelmora-settings 1";
    config.debugVariable = "PELMORA_DEBUG";
    // The page's background around the play area is the same night blue.
    config.surroundColor = COLOR_SURROUND;
    config.returnHint = {{"en", "Tap to go on"}, {"zh", "点击继续"}};
    return config;
}

void GameApplication::onSurfaceAttributes(engine::SurfaceAttributes& attributes) {
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
}

const Resource& GameApplication::chooseResource(float frameHeight) {
    if (frameHeight > RESOURCE_MEDIUM.size.height) return RESOURCE_LARGE;
    if (frameHeight > RESOURCE_SMALL.size.height) return RESOURCE_MEDIUM;
    return RESOURCE_SMALL;
}

const Resource& GameApplication::resourceNamed(const std::map<std::string, std::string>& parameters,
                                               float frameHeight) {
    if (const auto it = parameters.find("pictures"); it != parameters.end()) {
        for (const Resource* r : {&RESOURCE_SMALL, &RESOURCE_MEDIUM, &RESOURCE_LARGE})
            if (it->second == r->directory) return *r;
    }
    return chooseResource(frameHeight);
}

float GameApplication::contentScaleOf(const Resource& resource) {
    return std::min(resource.size.height / DESIGN_SIZE.height, resource.size.width / DESIGN_SIZE.width);
}

bool GameApplication::onLaunch() {
    auto& controller = engine::SceneController::instance();

    // 0. What a test harness asked for (a seed, a level, a replay); nothing for a player.
    const int askedLevel = scripted::startTestHooks();

    // 1. The drawing view: on the desktop the game opens its own window.
    if (!controller.getView()) controller.setView(engine::View::create(WINDOW_TITLE));

    // 2. The design area covers the screen; what overhangs is cut off equally,
    // except that a screen taller than the design keeps the whole width and
    // shows more sky and earth instead (the scenery reaches that far).
    controller.setDesignResolutionSize(DESIGN_SIZE.width, DESIGN_SIZE.height, engine::ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH);
    controller.setTallFrames(TALL_SCREEN_BELOW, SCENERY_REACH);
    // A wider window (a desktop window made wide, a tablet) shows the game in
    // a portrait column; a page lays its canvas out in that shape itself.
    controller.setColumnShape(COLUMN_SHAPE);

    // 3.-5. The picture set by the screen height, and its scale.
    // A page fetches only one set, chosen by the same rule before the program
    // ran; it names it, and that one is used even where the drawing ends up
    // with fewer pixels than planned (the software renderer of a browser
    // without WebGL draws at one pixel per CSS pixel).
    const engine::Size frame = controller.getFrameSize();
    const Resource& resource = resourceNamed(engine::platform::parameters(), frame.height);
    controller.setContentScaleFactor(contentScaleOf(resource));

    // 6. One search directory; the asset root stays the last fallback.
    engine::FileUtils::instance().setSearchPaths({resource.directory});

    // 6b. Every sheet of the set is looked at now, its description and its
    // picture's header, not its pixels (well under a millisecond each): a
    // broken one stops the start with its name, not a switch to the next
    // level minutes into the game. A sheet that is not there yet may still
    // come (a page can fetch the next level's pictures while level 1 plays);
    // it is named when it is needed.
    for (const char* sheet : SHEETS) {
        std::string error;
        if (engine::SpriteFrameCache::instance().checkSheet(sheet, error) ==
            engine::SpriteFrameCache::SheetCheck::BROKEN) {
            controller.fail(error + "; are the assets at " + engine::FileUtils::instance().getAssetRoot() +
                            " complete?");
            return false;
        }
    }

    // 7. The first scene. A stored level other than 1 or 2 (a hand-edited or
    // foreign settings file) starts level 1 rather than leaving the screen empty.
    // A level asked for by the harness starts for this run only; the saved one stays.
    // The game playing itself starts with level 1 and seeds its course here.
    const int demoLevel = DemoPlayer::startIfAsked();
    const int firstLevel = demoLevel ? demoLevel : askedLevel;
    const int saved = DataHelper::getLevel();
    const int level = isLevel(firstLevel) ? firstLevel : isLevel(saved) ? saved : GAME_LEVEL_1;

    // 8. Frame loop settings.
    controller.setDisplayStats(false);
    controller.setAnimationInterval(1.0f / 60.0f);

    // 9. Go, once the level's sheets are there: at once, but on a page's first
    // visit straight into level 2, whose sheets come after the start. A level
    // that could not be built (its pictures are missing or broken; the engine
    // has said which) stops the start-up instead of showing an empty screen.
    levels::whenSheetsHere(level, [level] {
        auto& controller = engine::SceneController::instance();
        engine::Scene* scene = levels::createScene(level);
        if (!levels::levelOf(scene)) {
            controller.fail(levels::cannotBuild(level));
            return;
        }
        controller.runWithScene(scene);
        scripted::launchedTestHooks();
        DemoPlayer::launched();
    });
    return controller.getFailure().empty();
}

void GameApplication::onBackground() { engine::SceneController::instance().stopAnimation(); }

void GameApplication::onForeground() { engine::SceneController::instance().startAnimation(); }
