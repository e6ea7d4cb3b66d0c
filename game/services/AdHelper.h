#pragma once
// Hooks for showing and hiding an advertisement. This game shows none.

class AdHelper {
public:
    /// After the end-of-run message has come up.
    static void show();
    /// When a level scene leaves the screen.
    static void hide();
};
