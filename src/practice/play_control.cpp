/*
 * Turns the message box and play buttons into changes of the shared PlayText and requests on the
 * window.
 */
#include "practice/play_control.h"

#include "engine/play_morse.h"

namespace practice {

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

void PauseMessage_Click(MainWindowPort& w) {
    clearEval(w);
    w.requestPause();
}

void Continue_Click(MainWindowPort& w) {
    clearEval(w);
    w.withdrawPause();
}

void Stop_Click(MainWindowPort& w) {
    clearEval(w);
    w.requestStop();
}

}  // namespace practice
