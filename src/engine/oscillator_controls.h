#pragma once
#include "engine/options_window.h"

namespace engine {

// The handlers of the tone and speed options and of the display menus. A new tone is used from
// the next character, a new speed from the next element, a new display choice from the next
// character: the player reads these values as it goes.
void ToneOption_Click(OptionsWindow& w, int hertz);  // Option333Hz_Click, Option667Hz_Click, Option1000Hz_Click
void Optionwpm_Click(OptionsWindow& w, int Index);
void ShowCodeOn_Click(OptionsWindow& w);
void ShowCodeOff_Click(OptionsWindow& w);
void ShowLettersOn_Click(OptionsWindow& w);
void ShowLettersOff_Click(OptionsWindow& w);

}  // namespace engine
