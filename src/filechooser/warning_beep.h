#pragma once

namespace filechooser {

// The standard warning beep, behind an interface so tests can count it.
struct WarningBeep {
    virtual ~WarningBeep() = default;
    virtual void beep() = 0;
};

class SystemBeep final : public WarningBeep {
public:
    void beep() override;
};

}  // namespace filechooser
