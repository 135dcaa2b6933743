#pragma once
// The real main window with fake platform parts: a jumping clock, a recording voice, settings
// in memory, fixed letters, and an end of program that only counts.
#include <memory>

#include "shell/dittley_frm.h"
#include "support/fake_help_viewer.h"
#include "support/fake_main_window.h"
#include "support/fakes.h"
#include "support/memory_settings.h"

namespace fakes {

struct TestWindow {
    FakeClock clock;
    FakeVoice* voice = nullptr;  // owned by the window
    MemorySettings settings;
    FixedLetters letters;
    FakeHelpViewer help;
    int ends = 0;
    std::unique_ptr<shell::DittleyFrm> w;

    explicit TestWindow(bool load = true) {
        shell::DittleyFrm::Platform p;
        auto v = std::make_unique<FakeVoice>();
        voice = v.get();
        p.clock = &clock;
        p.voice = std::move(v);
        p.settings = &settings;
        p.letters = &letters;
        p.endProgram = [this] { ++ends; };
        p.helpViewer = &help;
        w = std::make_unique<shell::DittleyFrm>(std::move(p));
        if (load) w->Form_Load();
    }
    shell::DittleyFrm* operator->() { return w.get(); }
};

}  // namespace fakes
