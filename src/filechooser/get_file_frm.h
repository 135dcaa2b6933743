#pragma once
#include <QDialog>
#include <QString>
#include <optional>

#include "filechooser/chooser_logic.h"
#include "filechooser/list_models.h"
#include "filechooser/list_widgets.h"
#include "filechooser/volumes.h"
#include "filechooser/warning_beep.h"
#include "widgets/centring.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace filechooser {

// The program's own file-open dialog. OK and Cancel only hide it, so FullPath can be read
// after the modal show returns and the folder carries over to the next use.
class GetFileFrm : public QDialog, private ChooserForm {
    Q_OBJECT
public:
    explicit GetFileFrm(QWidget* parent = nullptr, WarningBeep* beep = nullptr);
    ~GetFileFrm() override;

    // "" when cancelled, else the chosen file's full path.
    QString fullPath() const { return m_fullPath.text(); }
    // The window was closed through its frame (Alt+F4) rather than by OK or Cancel.
    bool closedByWindow() const { return m_closedByWindow; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    FileListBox* File1 = nullptr;
    TypeListBox* FileTypes = nullptr;
    DirListBox* Dir1 = nullptr;
    DriveListBox* Drive1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLineEdit* FullPath = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void hideForm() override;
    void focusControl(FocusTarget target) override;
    void setLabel1Caption(const QString& caption) override;
    int label1WidthTwips() const override;

    void Form_Load();
    void centre();

    // The lists read the current folder as they are made, as one action.
    std::optional<FolderReads::Entry> m_making;
    SystemVolumes m_volumes;
    SystemBeep m_systemBeep;
    WarningBeep& m_beep;
    DriveList m_drive;
    DirList m_dir;
    FileList m_file;
    TypeList m_types;
    TextBox m_text1;
    TextBox m_fullPath;
    ChooserLogic m_logic;
    bool m_closedByWindow = false;
    bool m_activating = false;
    bool m_hideWhenShown = false;
    bool m_closeWhenShown = false;
    widgets::CentreOnceFramed m_centring;
};

// The program-wide chooser: created on first use (and again after its window was closed),
// given the caption and shown modally. Returns FullPath: "" means cancelled.
QString chooseFile(QWidget* parent, const QString& caption);

// The program-wide dialog while it exists, shown or hidden; nullptr before the first use and
// after its window was closed.
GetFileFrm* currentDialog();

}  // namespace filechooser
