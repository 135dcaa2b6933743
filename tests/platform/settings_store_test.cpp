#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/settings.h"
#include "platform/settings_store.h"
#include "support/captured_log.h"

namespace {

// A private settings folder that QSettings uses for the test's lifetime.
class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    QString file;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        folder = dir.filePath(engine::kApplication);
        file = folder + "/" + engine::kApplication + ".ini";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void put(const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytesOf() {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // The four reads of a start and the four writes of a save.
    static QStringList loadAndSave(platform::SettingsStore& store) {
        QStringList read;
        for (const QString& section : {engine::kSpeedSection, engine::kFrequencySection, engine::kCodeSection,
                                       engine::kLettersSection})
            read << store.read(engine::kApplication, section, engine::kKey, QStringLiteral("default"));
        store.write(engine::kApplication, engine::kSpeedSection, engine::kKey, QStringLiteral("33"));
        store.write(engine::kApplication, engine::kFrequencySection, engine::kKey, QStringLiteral("333"));
        store.write(engine::kApplication, engine::kCodeSection, engine::kKey, engine::kOff);
        store.write(engine::kApplication, engine::kLettersSection, engine::kKey, engine::kOn);
        return read;
    }
};

QByteArray randomBytes(qsizetype n) {
    QByteArray bytes(n, '\0');
    QRandomGenerator gen(16);
    for (char& b : bytes) b = static_cast<char>(gen.bounded(256));
    return bytes;
}

// Files that something else wrote: each is read for what can be read and left exactly as it was.
TEST_F(SettingsStore, AFileThatIsNotPlainIniTextIsReadButNeverRewritten) {
    struct Case { const char* what; QByteArray bytes; QString speed; };
    const Case cases[] = {
        {"random bytes", randomBytes(4096), "default"},
        {"NUL bytes in our own file", QByteArray("[Speed]\n1=13\n\0\0\n", 16), "13"},
        {"a line that is neither a section nor a value", "[Speed]\n1=13\nnot a setting\n", "13"},
        {"invalid UTF-8", "[Speed]\n1=13\n[Caf\xE9]\nx=1\n", "13"},
        {"an unclosed section", "[Speed]\n1=67\n[Frequency\n1=333\n", "67"},
    };
    for (const auto& c : cases) {
        put(c.bytes);
        const fakes::CapturedLog log("dittley.settings");
        platform::IniSettingsStore store;
        EXPECT_EQ(loadAndSave(store).at(0), c.speed) << c.what;
        EXPECT_EQ(bytesOf(), c.bytes) << c.what;
        // Said once, with the file: the settings the user chooses are not kept.
        ASSERT_EQ(log.lines().size(), 1) << c.what;
        EXPECT_TRUE(log.lines()[0].contains(file)) << log.lines()[0].toStdString();
    }
}

TEST_F(SettingsStore, APlainFileKeepsEveryValueItDidNotChange) {
    put("; written by hand\n[Speed]\n1=67\n[Other]\nkeep=this\n[Code]\n1=ON\n");
    const fakes::CapturedLog log("dittley.settings");
    platform::IniSettingsStore store;
    EXPECT_EQ(loadAndSave(store), (QStringList{"67", "default", "ON", "default"}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    QSettings now(file, QSettings::IniFormat);
    EXPECT_EQ(now.value("Other/keep").toString(), "this");
    EXPECT_EQ(now.value("Speed/1").toString(), "33");
    EXPECT_EQ(now.value("Letters/1").toString(), "ON");
}

// Where no plain file is, nothing is read and nothing replaces what is there, and nothing waits.
TEST_F(SettingsStore, WhatIsNoPlainFileGivesTheDefaultsAndStaysAsItWas) {
    QElapsedTimer timer;
    {
        put(randomBytes(10 << 20));  // 10 MB: not ours
        const QByteArray before = bytesOf();
        platform::IniSettingsStore store;
        timer.start();
        EXPECT_EQ(loadAndSave(store), QStringList(4, "default"));
        EXPECT_LT(timer.elapsed(), 5000) << "a 10 MB file must not be parsed at every read";
        EXPECT_TRUE(bytesOf() == before) << "the 10 MB file was rewritten";
    }
    const std::function<void()> makers[] = {
        [&] { ASSERT_TRUE(QDir().mkpath(file)); },                                       // a folder
#ifndef _WIN32
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); },     // a FIFO
#endif
        [&] { ASSERT_TRUE(QFile::link(file, file)); },                                  // a link to itself
        [&] { ASSERT_TRUE(QFile::link(folder + "/elsewhere.ini", file)); },             // a dangling link
    };
    for (const auto& make : makers) {
        QFile::remove(file);
        QDir(file).removeRecursively();
        make();
        const QFileInfo before(file);
        platform::IniSettingsStore store;
        EXPECT_EQ(loadAndSave(store), QStringList(4, "default")) << file.toStdString();
        const QFileInfo after(file);
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_FALSE(QFileInfo::exists(folder + "/elsewhere.ini"));
    }
}

#ifndef _WIN32  // Linux's permission bits and users; Windows' access lists are not these
// Read-only places, as a user who is not root sees them (root may write anywhere). The checks
// run in a child that drops to "nobody" when the tests run as root.
void asAnOrdinaryUser(const std::function<void()>& checks) {
    if (::geteuid() == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::fprintf(stderr, "cannot become nobody\n");
            std::_Exit(2);
        }
    }
    checks();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST_F(SettingsStore, AReadOnlyFileOrFolderIsReadAndKeptWithoutAComplaint) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const QByteArray ours = "[Speed]\n1=13\n[Frequency]\n1=1000\n";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    struct Case { const char* what; bool withFile; mode_t fileMode; mode_t folderMode; };
    const Case cases[] = {
        {"read-only file", true, 0444, 0755},
        {"read-only folder with the file", true, 0644, 0555},
        {"read-only folder without a file", false, 0, 0555},
    };
    for (const auto& c : cases) {
        QFile::remove(file);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (c.withFile) {
            put(ours);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        EXPECT_EXIT(asAnOrdinaryUser([&] {
                        platform::IniSettingsStore store;
                        const QStringList read = loadAndSave(store);
                        if (c.withFile) {
                            EXPECT_EQ(read.mid(0, 2), (QStringList{"13", "1000"}));
                        } else {
                            EXPECT_EQ(read, QStringList(4, "default"));
                        }
                    }),
                    ::testing::ExitedWithCode(0), "")
            << c.what;
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (c.withFile) {
            // A file the user may not write stays as it was; one in a read-only folder may be
            // updated in place, and then holds every value.
            if (c.fileMode == 0444) {
                EXPECT_EQ(bytesOf(), ours) << c.what;
            }
            QSettings now(file, QSettings::IniFormat);
            EXPECT_FALSE(now.value("Speed/1").toString().isEmpty()) << c.what;
        } else {
            EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".lock"), QStringList()) << c.what;
    }
}

#endif

}  // namespace
