#pragma once
#include "practice/main_window_port.h"

namespace practice {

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
