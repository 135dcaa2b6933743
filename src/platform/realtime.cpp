#include "platform/realtime.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariant>
#include <algorithm>

namespace platform {
namespace {

bool viaRealtimeKit(int priority) {
    // The bus's connection lives in the application's D-Bus thread; there is none without one.
    if (QCoreApplication::instance() == nullptr) return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusInterface kit("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1",
                       bus);
    if (!kit.isValid()) return false;
    kit.setTimeout(1000);
    const int most = kit.property("MaxRealtimePriority").toInt();
    const qlonglong rtTime = kit.property("RTTimeUSecMax").toLongLong();
    if (most <= 0 || rtTime <= 0) return false;
    // RealtimeKit grants only a process that limits its real-time threads' CPU time, so that a
    // runaway one cannot hold a core; the audio thread sleeps between notes and never nears it.
    const rlimit limit{static_cast<rlim_t>(rtTime), static_cast<rlim_t>(rtTime)};
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const QDBusReply<void> reply = kit.call("MakeThreadRealtime", QVariant::fromValue(static_cast<qulonglong>(gettid())),
                                            QVariant::fromValue(static_cast<uint>(std::min(priority, most))));
    return reply.isValid();
}

}  // namespace

bool makeThreadRealtime(int priority) {
    sched_param p{};
    p.sched_priority = priority;
    // A child started from this thread would not inherit the priority.
    if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0) return true;
    return viaRealtimeKit(priority);
}

}  // namespace platform
