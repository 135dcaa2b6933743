#pragma once
// A chooser's logic over real list models on a temporary folder tree, with a form that
// records what the window would do and a beep that counts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "filechooser/chooser_logic.h"
#include "filechooser/list_models.h"

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(", ").toStdString() << '}';
}

namespace chooser_test {

using namespace filechooser;

// Volumes as a list of roots: a path belongs to the longest root that starts it.
struct PrefixVolumes final : Volumes {
    QStringList rootList{QDir::toNativeSeparators(QDir::rootPath())};
    QStringList roots() const override { return rootList; }
    QString rootOf(const QString& path) const override {
        if (!QFileInfo::exists(QDir::fromNativeSeparators(path))) return {};
        QString best;
        for (const QString& root : rootList) {
            const bool inside = path == root || path.startsWith(root.endsWith(QDir::separator())
                                                                    ? root
                                                                    : root + QDir::separator());
            if (inside && root.size() > best.size()) best = root;
        }
        return best;
    }
};

struct FakeForm final : ChooserForm {
    bool visible = false;
    int hides = 0;
    std::vector<FocusTarget> focus;
    QString label1;
    // Width of the caption as the label would measure it; by default every caption fits.
    std::function<int(const QString&)> measure = [](const QString&) { return 0; };

    void hideForm() override { visible = false; ++hides; }
    void focusControl(FocusTarget target) override { focus.push_back(target); }
    void setLabel1Caption(const QString& caption) override { label1 = caption; }
    int label1WidthTwips() const override { return measure(label1); }
};

struct CountingBeep final : WarningBeep {
    int beeps = 0;
    void beep() override { ++beeps; }
};

// Everything one dialog holds, wired like the window wires it.
struct Chooser {
    explicit Chooser(PrefixVolumes& v) : volumes(v) {}
    PrefixVolumes& volumes;
    FakeForm form;
    CountingBeep beep;
    DriveList Drive1{volumes};
    DirList Dir1{volumes};
    FileList File1;
    TypeList FileTypes;
    TextBox Text1;
    TextBox FullPath;
    ChooserLogic logic{{Drive1, Dir1, File1, FileTypes, Text1, FullPath}, form, beep, volumes};

    void show() {
        form.visible = true;
        logic.Form_Activate();
    }
    void type(const QString& text) { Text1.setText(text); }
    void clickFile(const QString& name) {
        const int row = int(File1.list().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        File1.setListIndex(row);
    }
    void clickFolder(const QString& path) {
        for (int i = -Dir1.ancestorCount(); i < Dir1.listCount(); ++i)
            if (Dir1.list(i) == path) return Dir1.setListIndex(i);
        FAIL() << "no folder entry " << path.toStdString();
    }
    int folderIndex(const QString& path) const {
        for (int i = -Dir1.ancestorCount(); i < Dir1.listCount(); ++i)
            if (Dir1.list(i) == path) return i;
        return -1000;
    }
};

// tmp/
//   a.txt  b.TXT  notes.md  README
//   docs/  c.txt  deep/
//   sub/   d.txt
//   vol/   (a second volume in some tests)  e.txt  inner/
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        root = QDir::toNativeSeparators(QDir(m_tmp.path()).canonicalPath());
        for (const char* dir : {"docs/deep", "sub", "vol/inner"}) QDir(m_tmp.path()).mkpath(dir);
        for (const char* file : {"a.txt", "b.TXT", "notes.md", "README", "docs/c.txt", "sub/d.txt", "vol/e.txt"})
            touch(file);
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root));
    }
    void TearDown() override { QDir::setCurrent(m_oldCurrent); }

    QString at(const QString& relative) const { return root + QDir::separator() + QDir::toNativeSeparators(relative); }
    void touch(const char* relative) {
        QFile f(QDir(m_tmp.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Chooser& open() {
        m_chooser = std::make_unique<Chooser>(volumes);
        m_chooser->show();
        return *m_chooser;
    }

    QString root;
    PrefixVolumes volumes;

private:
    QTemporaryDir m_tmp;
    QString m_oldCurrent;
    std::unique_ptr<Chooser> m_chooser;
};

}  // namespace chooser_test
