#pragma once
// The game's catalogue of pictures and texts. Scenes and sprites never spell
// a frame name or a text themselves: they ask this manager. The language is
// chosen once, from the device, when the manager is created.

#include <string>

#include "core/GameConstants.h"
#include "core/GameDefines.h"

class ResManager {
public:
    /// Created on first use: loads the common sheet and picks the language.
    static ResManager* getInstance();
    virtual ~ResManager();

    /// Adds the two ground sheets of a level to the sprite-frame cache; false
    /// when one of them cannot be added (the cache has said why).
    bool cacheLevel_1();
    bool cacheLevel_2();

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

    // One ground frame per slide: getFrameNameGround_1_01 ... getFrameNameGround_2_44.
#define PELMORA_GROUND_GETTER(L, NN) \
    std::string getFrameNameGround_##L##_##NN() const { return groundFrameName(L, 1##NN - 100); }
    PELMORA_GROUND_GETTER(1, 01)
    PELMORA_GROUND_GETTER(1, 02)
    PELMORA_GROUND_GETTER(1, 03)
    PELMORA_GROUND_GETTER(1, 04)
    PELMORA_GROUND_GETTER(1, 05)
    PELMORA_GROUND_GETTER(1, 06)
    PELMORA_GROUND_GETTER(1, 07)
    PELMORA_GROUND_GETTER(1, 08)
    PELMORA_GROUND_GETTER(1, 09)
    PELMORA_GROUND_GETTER(1, 10)
    PELMORA_GROUND_GETTER(1, 11)
    PELMORA_GROUND_GETTER(1, 12)
    PELMORA_GROUND_GETTER(1, 13)
    PELMORA_GROUND_GETTER(1, 14)
    PELMORA_GROUND_GETTER(1, 15)
    PELMORA_GROUND_GETTER(1, 16)
    PELMORA_GROUND_GETTER(1, 17)
    PELMORA_GROUND_GETTER(1, 18)
    PELMORA_GROUND_GETTER(1, 19)
    PELMORA_GROUND_GETTER(1, 20)
    PELMORA_GROUND_GETTER(1, 21)
    PELMORA_GROUND_GETTER(1, 22)
    PELMORA_GROUND_GETTER(1, 23)
    PELMORA_GROUND_GETTER(1, 24)
    PELMORA_GROUND_GETTER(1, 25)
    PELMORA_GROUND_GETTER(1, 26)
    PELMORA_GROUND_GETTER(1, 27)
    PELMORA_GROUND_GETTER(1, 28)
    PELMORA_GROUND_GETTER(1, 29)
    PELMORA_GROUND_GETTER(1, 30)
    PELMORA_GROUND_GETTER(1, 31)
    PELMORA_GROUND_GETTER(1, 32)
    PELMORA_GROUND_GETTER(2, 01)
    PELMORA_GROUND_GETTER(2, 02)
    PELMORA_GROUND_GETTER(2, 03)
    PELMORA_GROUND_GETTER(2, 04)
    PELMORA_GROUND_GETTER(2, 05)
    PELMORA_GROUND_GETTER(2, 06)
    PELMORA_GROUND_GETTER(2, 07)
    PELMORA_GROUND_GETTER(2, 08)
    PELMORA_GROUND_GETTER(2, 09)
    PELMORA_GROUND_GETTER(2, 10)
    PELMORA_GROUND_GETTER(2, 11)
    PELMORA_GROUND_GETTER(2, 12)
    PELMORA_GROUND_GETTER(2, 13)
    PELMORA_GROUND_GETTER(2, 14)
    PELMORA_GROUND_GETTER(2, 15)
    PELMORA_GROUND_GETTER(2, 16)
    PELMORA_GROUND_GETTER(2, 17)
    PELMORA_GROUND_GETTER(2, 18)
    PELMORA_GROUND_GETTER(2, 19)
    PELMORA_GROUND_GETTER(2, 20)
    PELMORA_GROUND_GETTER(2, 21)
    PELMORA_GROUND_GETTER(2, 22)
    PELMORA_GROUND_GETTER(2, 23)
    PELMORA_GROUND_GETTER(2, 24)
    PELMORA_GROUND_GETTER(2, 25)
    PELMORA_GROUND_GETTER(2, 26)
    PELMORA_GROUND_GETTER(2, 27)
    PELMORA_GROUND_GETTER(2, 28)
    PELMORA_GROUND_GETTER(2, 29)
    PELMORA_GROUND_GETTER(2, 30)
    PELMORA_GROUND_GETTER(2, 31)
    PELMORA_GROUND_GETTER(2, 32)
    PELMORA_GROUND_GETTER(2, 33)
    PELMORA_GROUND_GETTER(2, 34)
    PELMORA_GROUND_GETTER(2, 35)
    PELMORA_GROUND_GETTER(2, 36)
    PELMORA_GROUND_GETTER(2, 37)
    PELMORA_GROUND_GETTER(2, 38)
    PELMORA_GROUND_GETTER(2, 39)
    PELMORA_GROUND_GETTER(2, 40)
    PELMORA_GROUND_GETTER(2, 41)
    PELMORA_GROUND_GETTER(2, 42)
    PELMORA_GROUND_GETTER(2, 43)
    PELMORA_GROUND_GETTER(2, 44)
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
