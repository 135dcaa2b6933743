#pragma once
// A test's own folder of fixture files, removed with it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace fakes {

class TempFiles {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes `bytes` as the file `name` and returns its path; a file that cannot be written fails
    // the test.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        EXPECT_EQ(f.write(bytes), bytes.size()) << file.toStdString();
        return file;
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace fakes
