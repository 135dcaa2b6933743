#include "shell/help/common_dialog.h"

#include <QWidget>

namespace shell {

CommonDialog::CommonDialog(QWidget* owner, shell::HelpViewer* viewer)
    : QObject(owner), m_owner(owner), m_viewer(viewer) {
    if (!m_viewer) {
        m_ownViewer = std::make_unique<shell::BrowserHelpViewer>();
        m_viewer = m_ownViewer.get();
    }
}

CommonDialog::~CommonDialog() = default;

void CommonDialog::setAction(int action) {
    // The viewer's result is of no interest: it tells the user about its own troubles. Neither
    // command the program sends takes data.
    if (action == kActionHelp) m_viewer->help(m_owner, m_helpFile, m_helpCommand, 0);
}

}  // namespace shell
