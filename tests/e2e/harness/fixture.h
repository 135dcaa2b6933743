#pragma once
#include <gtest/gtest.h>

#include <iostream>

#include "harness/accessibility.h"
#include "harness/desktop.h"
#include "harness/dittley_app.h"
#include "harness/morse_ear.h"
#include "harness/recorder.h"
#include "harness/wait.h"
#include "harness/x_display.h"

namespace e2e {

// Each test gets a desktop of its own, and the program on it not yet started.
class EndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure()) std::cerr << "--- program output ---\n" << app.log() << "--- end ---\n";
    }

    Desktop desktop;
    XDisplay x{desktop.display()};
    Accessibility a11y;
    DittleyApp app{desktop, x, a11y};
};

}  // namespace e2e
