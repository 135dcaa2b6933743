#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// Sends the process's stdout and stderr to a file while alive, so a test can see whether
// anything was printed, even by C libraries.
class CapturedOutput {
public:
    CapturedOutput() {
        m_file.open();
        fflush(stdout);
        fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
    }
    QByteArray release() {
        fflush(stdout);
        fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
        m_file.seek(0);
        return m_file.readAll();
    }

    // What was printed, line by line; the voices' own lines begin with their logging category.
    static QStringList linesOf(const QByteArray& printed) {
        return QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool allSound(const QStringList& lines) {
        for (const QString& line : lines)
            if (!line.startsWith(QLatin1String("dittley.sound: "))) return false;
        return true;
    }

private:
    QTemporaryFile m_file;
    int m_out = -1, m_err = -1;
};
