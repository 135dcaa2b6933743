#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/event_pump.h"

namespace {

// The player watches the event loop this way before a note's moment: it must neither return at
// once when nothing comes (a spin) nor sleep through an event (a Stop seen late).
TEST(EventPump, AWaitWithATimeLimitSleepsItOutOrEndsWithTheFirstEvent) {
    platform::pumpEvents();  // what start-up left pending
    QElapsedTimer clock;
    clock.start();
    platform::pumpEventsFor(30);
    EXPECT_GE(clock.elapsed(), 29);

    bool handled = false;
    QTimer::singleShot(5, [&] { handled = true; });
    clock.restart();
    platform::pumpEventsFor(5000);
#ifdef _WIN32
    // Windows' event loop wakes at the message that announces a due timer and delivers the timer
    // in the next round: the wait still ends at once, and the next one brings the event.
    if (!handled) platform::pumpEventsFor(5000);
#endif
    EXPECT_TRUE(handled);
    EXPECT_LT(clock.elapsed(), 2500);

    // A handler that waits the same way (a playback started from the watch) leaves this one whole.
    bool inner = false;
    QTimer::singleShot(1, [&] {
        platform::pumpEventsFor(10);
        inner = true;
    });
    platform::pumpEventsFor(5000);
#ifdef _WIN32
    if (!inner) platform::pumpEventsFor(5000);
#endif
    EXPECT_TRUE(inner);
}

}  // namespace
