#include "shell/accessible_main_window.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/accessible_surface.h"
#include "shell/dittley_frm.h"
#include "shell/print_surface.h"
#include "widgets/accessible_group.h"

namespace shell::accessible {

void describeMainWindow(DittleyFrm& w) {
    // Captions as a reader would say them: one blank between the two lines of the tone's heading,
    // no blank before " Self Test".
    w.Panel3D2->setAccessibleName(w.Label3->text().trimmed());
    w.Panel3D3->setAccessibleName(w.Label7->text().trimmed() + QLatin1Char(' ') + w.Label2->text().trimmed());
    w.Panel3D1->setAccessibleName(w.Label8->text().trimmed());
    w.Panel3D5->setAccessibleName(w.Label1->text().trimmed());

    // A buddy is what Qt reports as "labelled by" and "label for"; none of these captions has an
    // access key, so nothing else changes.
    w.Label4->setBuddy(w.FileStatus);
    w.LoadLabel->setBuddy(w.FilePath);
    w.Label5->setBuddy(w.Text3);
    // The verdict is the Self Test's value. A reader says every loose caption of a panel that
    // the focus comes into: back in the panel from the answer, it said the verdict there and
    // then again as the window's announcement of it.
    w.Label1->setBuddy(w.Eval);

    // While a screen reader listens, Tab comes from the message box to the lines a play printed.
    w.surface->page()->joinTabOrder(w.TxtMessage, w.Playit);

    new widgets::OptionGroupTabbing({w.Optionwpm[1], w.Optionwpm[2], w.Optionwpm[3], w.Optionwpm[4]});
    new widgets::OptionGroupTabbing({w.Option333Hz, w.Option667Hz, w.Option1000Hz});
}

}  // namespace shell::accessible
