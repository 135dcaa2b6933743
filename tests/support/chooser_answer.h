#pragma once
// Answers the file chooser as a user who types a path into its name box and presses Enter.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "filechooser/get_file_frm.h"
#include "support/guess_dialog_answer.h"

namespace fakes {

inline void typePath(filechooser::GetFileFrm& d, const QString& path) {
    d.Text1->selectAll();
    QTest::keyClicks(d.Text1, path);
    QTest::keyClick(d.Text1, Qt::Key_Return);
}

inline void cancelChooser(filechooser::GetFileFrm& d) { d.Command2->click(); }

// Every chooser shown while it lives gets `path` typed; one left open is cancelled.
class TypedPath : public DialogAnswer<filechooser::GetFileFrm> {
public:
    explicit TypedPath(const QString& path)
        : DialogAnswer([path](filechooser::GetFileFrm& d) { typePath(d, path); }, cancelChooser) {}
};

}  // namespace fakes
