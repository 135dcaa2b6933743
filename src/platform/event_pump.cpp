#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

void pumpEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void pumpEventsOrWait() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void pumpEventsFor(int ms) {
    QCoreApplication::sendPostedEvents();
    // The timer's own event ends the wait when nothing else comes first. One of its own per call:
    // a handler run here may start a playback that waits the same way.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
#ifdef _WIN32
    // Windows' event loop wakes at the message that announces posted events (a due timer's among
    // them: its multimedia timer posts the event) and leaves them for its next round: deliver them
    // now, so that the wait ends with the event, not before it.
    QCoreApplication::sendPostedEvents();
#endif
}

}  // namespace platform
