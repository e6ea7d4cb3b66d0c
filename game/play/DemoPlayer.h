#pragma once
// The game playing itself, for a new player to watch (pelmora --demo, or
// demo=1 on the page): each level is played by the autopilot's winning plan,
// made by the simulator when the game is built (assets/demo/level_1.txt and
// level_2.txt), on to the next level through the message's button and round
// again for as long as the game runs.
//
// A plan holds the frames of its taps as every harness counts them (see
// PlayProbe.h), with the start button pressed in frame PRESS_FRAME. The
// demo steps fixed frames of 1/60 s kept to the clock, and seeds the random
// engine with the level's seed just before the level is built, so that the
// course is the one the plan was made on. Nothing is saved: the reached
// level stays in memory, and the saved one is untouched.

#include <cstdint>
#include <string>
#include <vector>

class DemoPlayer {
public:
    /// The frame of a level in which the demo presses its start button (the tip shows until then).
    static constexpr int PRESS_FRAME = 120;
    /// How long the message at the end of a level stays before its button is pressed, in frames.
    static constexpr int MESSAGE_FRAMES = 150;
    /// The seed of each level's course in the demo.
    static constexpr std::uint32_t SEED_LEVEL_1 = 1;
    static constexpr std::uint32_t SEED_LEVEL_2 = 1;

    static std::uint32_t seedOf(int level) { return level == 2 ? SEED_LEVEL_2 : SEED_LEVEL_1; }
    /// The plan's file name inside the asset root.
    static std::string planName(int level);

    /// A plan as written: "seed S", "press P" and one tap frame a line ("#" comments).
    struct Plan {
        std::uint32_t seed = 0;
        int press = 0;
        std::vector<int> taps;  ///< ascending
    };
    static bool parsePlan(const std::string& text, Plan& plan, std::string& error);
    static std::string writePlan(const Plan& plan);

    /// Reads both plans from the assets; false with a message naming the file
    /// when one is missing, broken or made for another course.
    static bool turnOn(std::string& error);
    static void turnOff();
    static bool isOn();

    /// At the start of the launch, after the harness's hooks: when the
    /// platform's parameter demo is 1, turns the demo on (a plan that cannot be
    /// read is reported and the game starts as usual), keeps the level in
    /// memory, seeds the first course and drives the frames. Returns the
    /// level to start with, or 0 when there is no demo.
    static int startIfAsked();
    /// At the end of the launch, once the first scene runs.
    static void launched();

private:
    static void beforeStep();
    static void afterStep();
};
