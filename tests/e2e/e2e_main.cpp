#include <gtest/gtest.h>

// From Xlib, whose macros must stay out of the tests.
extern "C" int XInitThreads(void);

int main(int argc, char** argv) {
    // The window watcher reads the X server on a thread of its own.
    XInitThreads();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
