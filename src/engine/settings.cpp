/*
 * Carries four options between the settings store and the options window, using the same section
 * and key names both ways. Speed is kept as an option's dot length, not as words per minute, so
 * loading has to search the option table for the stored number.
 */
#include "engine/settings.h"

#include "engine/timing.h"

namespace engine {

namespace {

constexpr int kToneOptions[] = {333, 667, 1000};

// Stored numbers are compared as numbers ("019" is 19); text that is no number matches nothing.
bool storedNumberIs(const QString& text, int value) {
    bool ok = false;
    const double stored = text.trimmed().toDouble(&ok);
    return ok && stored == value;
}

}  // namespace

void LoadSettings(OptionsWindow& w) {
    platform::SettingsStore& store = w.settings();
    const QString speed = store.read(kApplication, kSpeedSection, kKey, QStringLiteral("19"));
    // Set before the first selection below, so that the handlers it runs already see it.
    w.shared().LoadingSettings = true;

    // Index 0 is no option. The default "19" selects option 3; a number not in the table selects
    // nothing.
    for (int index = 1; index <= kSpeedOptions; ++index) {
        if (storedNumberIs(speed, kDotLengthOfOption[index])) {
            w.selectSpeedOption(index);
            break;
        }
    }

    const QString frequency = store.read(kApplication, kFrequencySection, kKey, QStringLiteral("667"));
    for (const int tone : kToneOptions) {
        if (storedNumberIs(frequency, tone)) {
            w.selectToneOption(tone);
            break;
        }
    }

    // Only the exact text "ON" counts as on.
    w.setShowCodeChecks(store.read(kApplication, kCodeSection, kKey, kOn) == kOn);
    w.setShowLettersChecks(store.read(kApplication, kLettersSection, kKey, kOn) == kOn);
}

void SaveOptions(OptionsWindow& w) {
    platform::SettingsStore& store = w.settings();
    // Without a valid selection the stored speed stays as it was, and the other choices are still
    // written.
    if (const int index = w.selectedSpeedOption(); index >= 1 && index <= kSpeedOptions)
        store.write(kApplication, kSpeedSection, kKey, QString::number(kDotLengthOfOption[index]));
    else
        w.messageBox(kBadSpeedMessage);

    if (const int tone = w.selectedToneOption(); tone != 0)
        store.write(kApplication, kFrequencySection, kKey, QString::number(tone));
    else
        w.messageBox(kBadFrequencyMessage);

    store.write(kApplication, kCodeSection, kKey, w.showCodeOnChecked() ? kOn : kOff);
    store.write(kApplication, kLettersSection, kKey, w.showLettersOnChecked() ? kOn : kOff);
}

}  // namespace engine
