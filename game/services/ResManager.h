#pragma once
// The game's catalogue of pictures and texts. Scenes and sprites never spell
// a frame name or a text themselves: they ask this manager. The language is
// chosen once, from the device, when the manager is created.

#include <string>

#include "core/GameConstants.h"
#include "core/GameDefines.h"
#include "core/Levels.h"

class ResManager {
public:
    /// Created on first use: loads the common sheet and picks the language.
    static ResManager* getInstance();
    virtual ~ResManager();

    /// Adds the two ground sheets of a level to the sprite-frame cache; false
    /// when one of them cannot be added (the cache has said why) or the number
    /// names no level.
    bool cacheLevel(int level);

    // Frames.
    std::string getFrameNameTom() const { return FRAME_TOM; }
    std::string getFrameNameTomBlackOut() const { return FRAME_TOM_BLACK_OUT; }
    std::string getFrameNameCloud() const { return FRAME_CLOUD; }
    std::string getFrameNameButton() const { return FRAME_BUTTON; }
    std::string getFrameNameButtonPressed() const { return FRAME_BUTTON_PRESSED; }
    /// The sound-on or silent picture, by the sound switch at the time of the call.
    std::string getFrameNameButtonSound() const;
    std::string getFrameNameButtonSoundPressed() const;
    std::string getFrameNameSlider() const { return FRAME_SLIDER; }
    std::string getFrameNameSliderBar() const { return FRAME_SLIDER_BAR; }
    std::string getFrameNameSliderBall() const { return FRAME_SLIDER_BALL; }
    std::string getFrameNamePanelLevel() const { return FRAME_PANEL_LEVEL; }
    std::string getFrameNamePanelTip() const { return FRAME_PANEL_TIP; }
    std::string getFrameNamePanelTipIcon() const { return FRAME_PANEL_TIP_ICON; }
    std::string getFrameNamePanelMessage() const { return FRAME_PANEL_MESSAGE; }
    std::string getFrameNamePanelMessageSorrowIcon() const { return FRAME_PANEL_MESSAGE_SORROW_ICON; }
    std::string getFrameNamePanelMessageHappyIcon() const { return FRAME_PANEL_MESSAGE_HAPPY_ICON; }
    /// Empty for a type other than white or orange.
    std::string getFrameNameObstacle(ObstacleType type) const;
    /// Empty for a type outside 1..5.
    std::string getFrameNameCandy(CandyType type) const;
    std::string getFrameNameFlag() const { return FRAME_FLAG; }
    std::string getFrameNameFlagPole() const { return FRAME_FLAG_POLE; }
    std::string getFrameNameCandyScore() const { return FRAME_CANDY_SCORE; }
    std::string getFrameNameGroundFoundation() const { return FRAME_GROUND_FOUNDATION; }

    // One ground frame per slide of the course list: getFrameNameGround_1_01 ... getFrameNameGround_2_44.
#define PELMORA_GROUND_GETTER(L, NN) \
    std::string getFrameNameGround_##L##_##NN() const { return groundFrameName(L, PELMORA_SLIDE_NUMBER(NN)); }
    PELMORA_COURSE_SLIDES(PELMORA_GROUND_GETTER);
#undef PELMORA_GROUND_GETTER

    // Texts.
    std::string getStringStart() const { return _start; }
    std::string getStringTipTap() const { return _tipTap; }
    std::string getStringWinLevel() const { return _winLevel; }
    std::string getStringWinFinal() const { return _winFinal; }
    std::string getStringNextLevel() const { return _nextLevel; }
    std::string getStringRetry() const { return _retry; }
    std::string getStringReplay() const { return _replay; }
    std::string getStringEnd() const { return _end; }
    std::string getStringVictory() const { return _victory; }
    std::string getStringLost() const { return _lost; }
    std::string getStringNoCandy() const { return _noCandy; }

    // Formats: "%i" placeholders, filled by formatText.
    const char* getFormatLevel() const { return _formatLevel; }
    const char* getFormatScore() const { return _formatScore; }
    const char* getFormatKm() const { return _formatKm; }
    const char* getFormatKmTip() const { return _formatKmTip; }
    const char* getFormatCandyTip() const { return _formatCandyTip; }
    const char* getFormatLostCandy() const { return _formatLostCandy; }
    const char* getFormatLostCandys() const { return _formatLostCandys; }
    const char* getFormatLostKm() const { return _formatLostKm; }

    /// Whether the texts are the Chinese ones.
    bool isChinese() const { return _chinese; }

protected:
    ResManager() = default;
    bool init();

private:
    std::string _start;
    std::string _tipTap;
    std::string _winLevel;
    std::string _winFinal;
    std::string _nextLevel;
    std::string _retry;
    std::string _replay;
    std::string _end;
    std::string _victory;
    std::string _lost;
    std::string _noCandy;
    const char* _formatLevel = nullptr;
    const char* _formatScore = nullptr;
    const char* _formatKm = nullptr;
    const char* _formatKmTip = nullptr;
    const char* _formatCandyTip = nullptr;
    const char* _formatLostCandy = nullptr;
    const char* _formatLostCandys = nullptr;
    const char* _formatLostKm = nullptr;
    bool _chinese = false;

    static ResManager* s_instance;
};
