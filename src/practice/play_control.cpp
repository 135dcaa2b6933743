#include "practice/play_control.h"

#include "engine/play_morse.h"

namespace practice {

namespace {

// A playback runs and the text file's status does not follow it: a sighted user sees the
// buttons change, a screen reader user would hear nothing.
bool quietPlaybackRuns(const MainWindowPort& w) {
    const QString status = w.fileStatus();
    return !w.stopRequested() && status != engine::kPlayingTextFile && status != engine::kPaused;
}

}  // namespace

void clearEval(MainWindowPort& w) {
    w.setEvalCaption(QString());
    w.setEvalVisible(false);
}

void TxtMessage_Change(MainWindowPort& w) { w.shared().PlayText = engine::toText(w.messageText()); }

void Playit_Click(MainWindowPort& w) {
    clearEval(w);
    w.shared().PlayText = engine::toText(w.messageText());
    // A pause still requested is withdrawn before the player starts, and PlayText is already set
    // by then.
    w.withdrawPause();
    engine::PlayMorse(w);
}

// Only a change of the playback is spoken: Pause or Continue while nothing plays, or Continue
// while nothing is paused, only change the buttons.
void PauseMessage_Click(MainWindowPort& w) {
    clearEval(w);
    const bool spoken = quietPlaybackRuns(w) && !w.pauseRequested();
    w.requestPause();
    if (spoken) w.announce(kPlaybackPaused);
}

void Continue_Click(MainWindowPort& w) {
    clearEval(w);
    const bool spoken = quietPlaybackRuns(w) && w.pauseRequested();
    w.withdrawPause();
    if (spoken) w.announce(kPlaybackContinued);
}

void Stop_Click(MainWindowPort& w) {
    clearEval(w);
    const bool spoken = quietPlaybackRuns(w);
    w.requestStop();
    if (spoken) w.announce(kPlaybackStopped);
}

}  // namespace practice
