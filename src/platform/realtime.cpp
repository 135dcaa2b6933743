#include "platform/realtime.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>
#include <algorithm>

namespace platform {
namespace {

constexpr int kBusTimeoutMs = 1000;
const QString kKit = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");

// One of RealtimeKit's properties, or an invalid value. Asked for by plain messages with a time
// limit of their own: an interface object would first introspect the service, without one.
QVariant kitProperty(QDBusConnection& bus, const char* name) {
    QDBusMessage get = QDBusMessage::createMethodCall(kKit, kKitPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kKit << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool viaRealtimeKit(int priority) {
    // The bus's connection lives in the application's D-Bus thread; there is none without one.
    if (QCoreApplication::instance() == nullptr) return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    const int most = kitProperty(bus, "MaxRealtimePriority").toInt();
    const qlonglong rtTime = kitProperty(bus, "RTTimeUSecMax").toLongLong();
    if (most <= 0 || rtTime <= 0) return false;
    // RealtimeKit grants only a process that limits its real-time threads' CPU time, so that a
    // runaway one cannot hold a core; the audio thread sleeps between notes and never nears it.
    const rlimit limit{static_cast<rlim_t>(rtTime), static_cast<rlim_t>(rtTime)};
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    QDBusMessage make = QDBusMessage::createMethodCall(kKit, kKitPath, kKit, QStringLiteral("MakeThreadRealtime"));
    make << QVariant::fromValue(static_cast<qulonglong>(gettid())) << QVariant::fromValue(static_cast<uint>(std::min(priority, most)));
    return bus.call(make, QDBus::Block, kBusTimeoutMs).type() == QDBusMessage::ReplyMessage;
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
