#pragma once
// Records the private server's monitor with sox while a test plays.
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

class MonitorRecording {
public:
    // Starts recording `seconds` of the monitor; returns once samples are arriving.
    bool start(double seconds) {
        m_path = m_dir.filePath("monitor.f32");
        m_sox.start("sox", {"-q", "-t", "pulseaudio", "ci.monitor", "-t", "f32", "-r", "48000", "-c", "1", m_path,
                            "trim", "0", QString::number(seconds)});
        if (!m_sox.waitForStarted(5000)) return false;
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
