#pragma once
// What a test harness may ask of the game through the platform, harmless to
// players: launch parameters (seed, level, taps, speed, from: the level
// frame from which a fast replay goes on at one frame per display frame, as
// a benchmark wants, and hold=1: the game runs only the frames a test
// grants, see stepHeld) and two probes,
// "state" (the run as the simulator's JSON line has it, the clicks heard so
// far, and the settings)
// and "layout" (where the dialogs, buttons and HUD are, in frame pixels).

namespace scripted {

/// Reads the platform's parameters and installs the probes and the frame
/// driver. Called at the start of the launch, before the first level is
/// built: a `seed` seeds the random engine now. Returns the level that
/// `level` asks for (1 or 2), or 0 for the saved one.
int startTestHooks();
/// At the end of the launch, once the first scene runs.
void launchedTestHooks();
/// A held game (hold=1) runs `frames` more fixed frames of 1/60 s and none of
/// its own, up to `speed` (10 unless given) a display frame, the last one
/// granted always drawn: a test's taps and keys then land in the frames it
/// says, however slow the machine. Returns the frames still owed, or -1 when
/// the game is not held (nothing is granted).
int stepHeld(int frames);

}  // namespace scripted
