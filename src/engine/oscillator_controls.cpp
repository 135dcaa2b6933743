#include "engine/oscillator_controls.h"

#include "engine/settings.h"
#include "engine/timing.h"

namespace engine {

void ToneOption_Click(OptionsWindow& w, int hertz) {
    w.shared().ToneFrequency = hertz;
    if (!w.shared().LoadingSettings) SaveOptions(w);
}

void Optionwpm_Click(OptionsWindow& w, int Index) {
    Timing& t = w.shared().timing;
    const std::int16_t dotLength = (Index >= 1 && Index <= kSpeedOptions) ? kDotLengthOfOption[Index] : t.DotLength;
    t = Timing::fromDotLength(dotLength);  // the derived values always move together
    if (!w.shared().LoadingSettings) SaveOptions(w);
}

// The display menus save every time, loading or not: loading sets their check marks without
// running these handlers.
void ShowCodeOn_Click(OptionsWindow& w) {
    w.setShowCodeChecks(true);
    SaveOptions(w);
}

void ShowCodeOff_Click(OptionsWindow& w) {
    w.setShowCodeChecks(false);
    SaveOptions(w);
}

void ShowLettersOn_Click(OptionsWindow& w) {
    w.setShowLettersChecks(true);
    SaveOptions(w);
}

void ShowLettersOff_Click(OptionsWindow& w) {
    w.setShowLettersChecks(false);
    SaveOptions(w);
}

}  // namespace engine
