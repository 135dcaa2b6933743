#pragma once
// The real main window with fake platform parts: a jumping clock, a recording voice, settings
// in memory, fixed letters, and an end of program that only counts. The window keeps its
// controls to itself: a test finds them by their designed names, as accessibility tools do, and
// speaks to the window through the interfaces its collaborators use.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/dittley_frm.h"
#include "shell/print_surface.h"
#include "support/fake_help_viewer.h"
#include "support/fake_main_window.h"
#include "support/fakes.h"
#include "support/memory_settings.h"

namespace fakes {

// The window's control (or menu, or menu item) of this designed name; a missing one fails the
// test that asked for it.
template <class T>
T* control(const QWidget& window, const std::string& name) {
    T* found = window.findChild<T*>(QString::fromStdString(name));
    if (found == nullptr) throw std::runtime_error("the window has no " + name);
    return found;
}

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

    practice::MainWindowPort& port() { return *w; }
    engine::OptionsWindow& options() { return *w; }
    engine::SharedValues& shared() { return port().shared(); }

    QPushButton* button(const std::string& name) const { return control<QPushButton>(*w, name); }
    QRadioButton* option(const std::string& name) const { return control<QRadioButton>(*w, name); }
    QRadioButton* speedOption(int index) const { return option("Optionwpm(" + std::to_string(index) + ")"); }
    QLabel* label(const std::string& name) const { return control<QLabel>(*w, name); }
    QPlainTextEdit* textBox(const std::string& name) const { return control<QPlainTextEdit>(*w, name); }
    QFrame* panel(const std::string& name) const { return control<QFrame>(*w, name); }
    QAction* item(const std::string& name) const { return control<QAction>(*w, name); }
    QMenu* menu(const std::string& name) const { return control<QMenu>(*w, name); }
    shell::PrintSurface* surface() const { return control<shell::PrintSurface>(*w, "DittleyFrm.surface"); }
};

}  // namespace fakes
