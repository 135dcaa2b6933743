#pragma once
#include <QString>

#include "engine/keying_window.h"

namespace engine {

// The play-status captions that the player itself switches between during a pause.
inline const QString kPlayingTextFile = QStringLiteral("Playing text file");
inline const QString kPaused = QStringLiteral("Paused");

// Sounds PlayText as Morse on voice 1, printing letters and codes as the display menus say.
// Returns when the text is done or a stop was requested.
void PlayMorse(KeyingWindow& w);

}  // namespace engine
