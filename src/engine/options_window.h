#pragma once
#include <QString>

#include "engine/shared_values.h"
#include "platform/settings_store.h"

namespace engine {

// What the oscillator controls and the settings store need of the main window: the option
// buttons, the display menu items and a message box. The real window implements it with its
// controls; tests with plain values.
struct OptionsWindow {
    virtual ~OptionsWindow() = default;

    virtual int selectedSpeedOption() const = 0;  // Optionwpm index 1 to 4, 0 when none is selected
    // Selecting an option button from code runs its click handler, as a click would.
    virtual void selectSpeedOption(int index) = 0;
    virtual int selectedToneOption() const = 0;  // 333, 667 or 1000; 0 when none is selected
    virtual void selectToneOption(int hertz) = 0;

    // Setting a check mark from code runs no handler.
    virtual bool showCodeOnChecked() const = 0;
    virtual void setShowCodeChecks(bool on) = 0;     // ShowCodeOn = on, ShowCodeOff = !on
    virtual bool showLettersOnChecked() const = 0;
    virtual void setShowLettersChecks(bool on) = 0;  // ShowLettersOn = on, ShowLettersOff = !on

    // A modal message box with an OK button and the application's title.
    virtual void messageBox(const QString& text) = 0;

    virtual SharedValues& shared() = 0;
    virtual platform::SettingsStore& settings() = 0;
};

}  // namespace engine
