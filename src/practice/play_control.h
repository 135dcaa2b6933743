#pragma once
#include <QString>

#include "practice/main_window_port.h"

namespace practice {

// What a screen reader is told when Pause, Continue or Stop change a playback that is not the
// text file's (a typed message, a test letter); the file's play status speaks for its own.
inline const QString kPlaybackPaused = QStringLiteral("Paused");
inline const QString kPlaybackContinued = QStringLiteral("Playing");
inline const QString kPlaybackStopped = QStringLiteral("Stopped");

// Message playing and play control. The handlers keep no state of their own: their requests
// to the running player are the window's button states.
void TxtMessage_Change(MainWindowPort& w);
void Playit_Click(MainWindowPort& w);
void PauseMessage_Click(MainWindowPort& w);
void Continue_Click(MainWindowPort& w);
void Stop_Click(MainWindowPort& w);

// Every click handler of the practice panels begins by emptying and hiding the verdict.
void clearEval(MainWindowPort& w);

}  // namespace practice
