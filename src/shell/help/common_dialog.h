#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "shell/help/help_viewer.h"

class QWidget;

namespace shell {

// The main window's invisible route to the help viewer: it holds the help file and a help
// command, and setting its action to kActionHelp hands both to the viewer.
class CommonDialog final : public QObject {
    Q_OBJECT
public:
    static constexpr int kActionHelp = 6;

    // Without a viewer of the caller's, the program's own viewer is used.
    explicit CommonDialog(QWidget* owner, shell::HelpViewer* viewer = nullptr);
    ~CommonDialog() override;

    void setHelpFile(const QString& path) { m_helpFile = path; }
    QString helpFile() const { return m_helpFile; }
    void setHelpCommand(int command) { m_helpCommand = command; }
    int helpCommand() const { return m_helpCommand; }
    void setAction(int action);

    shell::HelpViewer& viewer() { return *m_viewer; }

private:
    QWidget* m_owner;
    std::unique_ptr<shell::HelpViewer> m_ownViewer;
    shell::HelpViewer* m_viewer;
    QString m_helpFile;
    int m_helpCommand = 0;
};

}  // namespace shell
