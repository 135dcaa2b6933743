#pragma once
#include <QString>

#include "engine/options_window.h"

namespace engine {

// Where the four choices are stored: application, sections and the one key of each.
inline const QString kApplication = QStringLiteral("Dittley");
inline const QString kSpeedSection = QStringLiteral("Speed");
inline const QString kFrequencySection = QStringLiteral("Frequency");
inline const QString kCodeSection = QStringLiteral("Code");
inline const QString kLettersSection = QStringLiteral("Letters");
inline const QString kKey = QStringLiteral("1");
inline const QString kOn = QStringLiteral("ON");
inline const QString kOff = QStringLiteral("OFF");
inline const QString kBadSpeedMessage = QStringLiteral("Developer message:  Bad optionwpm.");
inline const QString kBadFrequencyMessage = QStringLiteral("Developer message:  Bad Frequency.");

// Applies the stored choices by selecting the matching controls, whose handlers set the
// working values. Sets LoadingSettings; the window clears it once it is shown.
void LoadSettings(OptionsWindow& w);

// Writes all four choices, in order.
void SaveOptions(OptionsWindow& w);

}  // namespace engine
