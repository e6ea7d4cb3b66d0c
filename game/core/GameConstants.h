#pragma once
// The game's read-only constants: sizes, resource sets, colours, track lines,
// and the names of the sprite sheets, of every common frame and of the
// sounds. Frame and sheet names are spelled here only (the ground frames are
// made from their level's row, core/Levels.h) and handed out by ResManager.

#include "engine/math.h"

/// One resource set: the pixel size of a full design screen and its folder.
struct Resource {
    engine::Size size;
    const char* directory;
};

inline constexpr engine::Size DESIGN_SIZE{384.0f, 682.0f};

inline constexpr Resource RESOURCE_SMALL{{384.0f, 682.0f}, "res_small"};
inline constexpr Resource RESOURCE_MEDIUM{{768.0f, 1365.0f}, "res_medium"};
inline constexpr Resource RESOURCE_LARGE{{1536.0f, 2731.0f}, "res_large"};

inline constexpr engine::Color4B COLOR_SCENE_BACKGROUND{135, 206, 250, 235};
inline constexpr engine::Color4B COLOR_DIALOG_BACKDROP{0, 0, 0, 255};
inline constexpr engine::Color4B COLOR_DIALOG_TEXT{239, 190, 133, 255};
inline constexpr engine::Color4B COLOR_HUD_TEXT{255, 255, 255, 255};
inline constexpr engine::Color4B COLOR_FLAG_TEXT{252, 219, 140, 255};
inline constexpr engine::Color3B COLOR_BUTTON_TITLE{255, 255, 255};
inline constexpr engine::Color3B COLOR_TRANSITION{0, 0, 0};
/// Around the game where the screen is not its shape (web/index.html's background).
inline constexpr engine::Color4B COLOR_SURROUND{16, 22, 31, 255};
/// The candy count floats over the clouds and the sky, whose light tones its
/// pale text colour does not stand out from (about 1.6:1): an outline in the
/// art's ink colour puts the text on a dark edge of its own (10:1).
inline constexpr engine::Color4B COLOR_HUD_OUTLINE{58, 36, 30, 255};
inline constexpr float HUD_OUTLINE_WIDTH = 1.5f;  ///< points

/// The bottom edge of a slide's row of clouds (466).
inline constexpr float CLOUD_LINE_Y = DESIGN_SIZE.height * 0.5f + 125.0f;
/// The bottom edge of a slide's ground tile (119); the foundation hangs from one point above.
inline constexpr float GROUND_LINE_Y = DESIGN_SIZE.height * 0.5f - 222.0f;
/// Screens narrower than 9:16 are tall: they show the whole design width and
/// more sky and earth; 9:16 itself and wider ones fill and crop.
inline constexpr float TALL_SCREEN_BELOW = 9.0f / 16.0f;
/// Screens wider than 9:16 show the game in a centred column of that shape.
inline constexpr float COLUMN_SHAPE = 9.0f / 16.0f;
/// How far past the design area's top and bottom the scenery reaches, for
/// screens taller than the design (the view keeps the whole width there and
/// shows more sky and earth): 128 points covers every phone up to 1:2.44, past
/// 21:9. The lowest cloud column (bottom at 250) reaches 160 points above the
/// design area; the foundation hangs down to 2 points below the reach.
inline constexpr float SCENERY_REACH = 128.0f;
/// The foundation picture's height: from its top at GROUND_LINE_Y + 1 (120)
/// down to slide y -SCENERY_REACH - 2.
inline constexpr float FOUNDATION_HEIGHT = GROUND_LINE_Y + 1.0f + SCENERY_REACH + 2.0f;

// Sprite sheets.
inline constexpr const char* SHEET_COMMON = "common.plist";
inline constexpr const char* SHEET_LEVEL_1_1 = "level_1_1.plist";
inline constexpr const char* SHEET_LEVEL_1_2 = "level_1_2.plist";
inline constexpr const char* SHEET_LEVEL_2_1 = "level_2_1.plist";
inline constexpr const char* SHEET_LEVEL_2_2 = "level_2_2.plist";

// Frames of the common sheet.
inline constexpr const char* FRAME_TOM = "res/common/tom.png";
inline constexpr const char* FRAME_TOM_BLACK_OUT = "res/common/tom_black_out.png";
inline constexpr const char* FRAME_CLOUD = "res/common/cloud.png";
inline constexpr const char* FRAME_BUTTON = "res/common/button.png";
inline constexpr const char* FRAME_BUTTON_PRESSED = "res/common/button_pressed.png";
inline constexpr const char* FRAME_BUTTON_SOUND = "res/common/button_sound.png";
inline constexpr const char* FRAME_BUTTON_SOUND_PRESSED = "res/common/button_sound_pressed.png";
inline constexpr const char* FRAME_BUTTON_SILENT = "res/common/button_silent.png";
inline constexpr const char* FRAME_BUTTON_SILENT_PRESSED = "res/common/button_silent_pressed.png";
inline constexpr const char* FRAME_SLIDER = "res/common/slider.png";
inline constexpr const char* FRAME_SLIDER_BAR = "res/common/slider_bar.png";
inline constexpr const char* FRAME_SLIDER_BALL = "res/common/slider_ball.png";
inline constexpr const char* FRAME_PANEL_LEVEL = "res/common/panel_level.png";
inline constexpr const char* FRAME_PANEL_TIP = "res/common/panel_tip.png";
inline constexpr const char* FRAME_PANEL_TIP_ICON = "res/common/panel_tip_icon.png";
inline constexpr const char* FRAME_PANEL_MESSAGE = "res/common/panel_message.png";
inline constexpr const char* FRAME_PANEL_MESSAGE_SORROW_ICON = "res/common/panel_message_sorrow_icon.png";
inline constexpr const char* FRAME_PANEL_MESSAGE_HAPPY_ICON = "res/common/panel_message_happy_icon.png";
inline constexpr const char* FRAME_OBSTACLE_ORANGE = "res/common/obstacle_orange.png";
inline constexpr const char* FRAME_OBSTACLE_WHITE = "res/common/obstacle_white.png";
inline constexpr const char* FRAME_FLAG = "res/common/flag.png";
inline constexpr const char* FRAME_FLAG_POLE = "res/common/flag_pole.png";
inline constexpr const char* FRAME_CANDY_SCORE = "res/common/candy_score.png";
inline constexpr const char* FRAME_CANDY[5] = {
    "res/common/candy_1.png", "res/common/candy_2.png", "res/common/candy_3.png",
    "res/common/candy_4.png", "res/common/candy_5.png",
};
inline constexpr const char* FRAME_GROUND_FOUNDATION = "res/common/ground_foundation.png";

/// Every frame of the common sheet, for tools and tests.
inline constexpr const char* COMMON_FRAMES[] = {
    FRAME_TOM, FRAME_TOM_BLACK_OUT, FRAME_CLOUD, FRAME_BUTTON, FRAME_BUTTON_PRESSED,
    FRAME_BUTTON_SOUND, FRAME_BUTTON_SOUND_PRESSED, FRAME_BUTTON_SILENT, FRAME_BUTTON_SILENT_PRESSED,
    FRAME_SLIDER, FRAME_SLIDER_BAR, FRAME_SLIDER_BALL, FRAME_PANEL_LEVEL, FRAME_PANEL_TIP,
    FRAME_PANEL_TIP_ICON, FRAME_PANEL_MESSAGE, FRAME_PANEL_MESSAGE_SORROW_ICON,
    FRAME_PANEL_MESSAGE_HAPPY_ICON, FRAME_OBSTACLE_ORANGE, FRAME_OBSTACLE_WHITE, FRAME_FLAG,
    FRAME_FLAG_POLE, FRAME_CANDY_SCORE, FRAME_CANDY[0], FRAME_CANDY[1], FRAME_CANDY[2],
    FRAME_CANDY[3], FRAME_CANDY[4], FRAME_GROUND_FOUNDATION,
};

// Sound effects.
inline constexpr const char* SOUND_CLICK_BUTTON = "musics/speak_click_button.mp3";
inline constexpr const char* SOUND_COLLIDING = "musics/speak_colliding.mp3";
inline constexpr const char* SOUND_SCORING = "musics/speak_scoring.mp3";
inline constexpr const char* SOUND_TOUCH_SCREEN = "musics/speak_touch_screen.mp3";
