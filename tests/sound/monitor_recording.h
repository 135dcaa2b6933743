#pragma once
// Records the private server's monitor with sox while a test plays.
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>
#include <vector>

class MonitorRecording {
public:
    // Starts recording `seconds` of the monitor; returns once samples are arriving.
    bool start(double seconds) {
        m_path = m_dir.filePath("monitor.f32");
        // Small pieces: PipeWire's server otherwise hands a monitor over in pieces of some 2 s,
        // and the file would show the first sound only long after recording began.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_LATENCY_MSEC", "20");
        m_sox.setProcessEnvironment(env);
        m_sox.start("sox", {"-q", "--buffer", "1024", "-t", "pulseaudio", "ci.monitor", "-t", "f32", "-r", "48000", "-c", "1", m_path,
                            "trim", "0", QString::number(seconds)});
        if (!m_sox.waitForStarted(5000)) return false;
        // A desktop's recorder runs at real-time priority as its server does (the tests run as
        // root): a starved recorder would drop pieces of what it hears.
        if (::geteuid() == 0)
            QProcess::execute("chrt", {"-a", "-f", "-p", "20", QString::number(m_sox.processId())});
        for (int k = 0; k < 500; ++k) {
            if (QFileInfo(m_path).size() > 0) return true;
            QThread::msleep(10);
        }
        return false;
    }
    std::vector<float> finish() {
        m_sox.waitForFinished(30000);
        QFile f(m_path);
        std::vector<float> samples;
        if (!f.open(QIODevice::ReadOnly)) return samples;
        const QByteArray bytes = f.readAll();
        samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QProcess m_sox;
};
