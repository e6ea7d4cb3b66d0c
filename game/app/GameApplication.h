#pragma once
// The one application object: sets up the screen, picks the picture set and
// starts the saved level.

#include <map>
#include <string>

#include "core/GameConstants.h"
#include "engine/application.h"
#include "engine/platform.h"

namespace engine {
class Scene;
}

class GameApplication : public engine::Application {
public:
    GameApplication() = default;

    void onSurfaceAttributes(engine::SurfaceAttributes& attributes) override;
    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;

    /// The picture set for a screen of this height in pixels (strict thresholds).
    static const Resource& chooseResource(float frameHeight);
    /// The set that `pictures` names among the launch parameters (a page that
    /// fetched only that one), else the one for the screen height.
    static const Resource& resourceNamed(const std::map<std::string, std::string>& parameters, float frameHeight);
    /// Texture pixels per design point of a set: 1, 2 or 4.
    static float contentScaleOf(const Resource& resource);

    static constexpr const char* WINDOW_TITLE = "Pelmora";

    /// What the platform is told about the game: its data folder, title,
    /// design size, fonts and settings file.
    static engine::platform::Config platformConfig();
};
