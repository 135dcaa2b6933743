#pragma once
#include <QObject>
#include <QString>
#include <cstdint>

#include "filechooser/list_models.h"
#include "filechooser/volumes.h"
#include "filechooser/warning_beep.h"

namespace filechooser {

// The controls the access keys can focus.
enum class FocusTarget { Text1, Dir1, FileTypes, Drive1 };

// What the dialog's handlers need of the window itself.
struct ChooserForm {
    virtual ~ChooserForm() = default;
    virtual void hideForm() = 0;  // ends the caller's modal wait
    virtual void focusControl(FocusTarget target) = 0;
    virtual void setLabel1Caption(const QString& caption) = 0;
    // Width of Label1 after it has sized itself to its caption.
    virtual int label1WidthTwips() const = 0;
};

struct ChooserControls {
    DriveList& Drive1;
    DirList& Dir1;
    FileList& File1;
    TypeList& FileTypes;
    TextBox& Text1;
    TextBox& FullPath;
};

// Modifier state of a key event as a mask: Shift 1, Ctrl 2, Alt 4 (other modifiers 8).
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;
inline constexpr int kOtherModifierMask = 8;

// The file chooser's handlers: which control drives which, and what OK acts on.
class ChooserLogic : public QObject {
    Q_OBJECT
public:
    ChooserLogic(ChooserControls controls, ChooserForm& form, WarningBeep& beep,
                 const Volumes& volumes, QObject* parent = nullptr);

    // What the user did last, which selects what OK does.
    static constexpr std::int16_t kNameTyped = 0;             // the name box's text changed
    static constexpr std::int16_t kFileClicked = 1;           // a file clicked: its name is in the box
    static constexpr std::int16_t kFolderClickedOrMoved = 2;  // a folder clicked, or the lists just moved
    std::int16_t PickKind = kFolderClickedOrMoved;

    void Form_Activate();
    void Text1_Change();
    void File1_Click();
    void File1_DblClick();
    void Dir1_Click();
    void Dir1_Change();
    void Drive1_Change();
    void FileTypes_Click();
    void Command1_Click();
    void Command2_Click();
    // Returns true when the key moved the focus.
    bool Form_KeyUp(int keyCode, int shift);

    void CloseFileDialog();
    void ShowDirLabel();
    QString SelectedPattern() const;

    // A control could not read the drive or folder. One beep per user action: one unreadable
    // folder fails several steps in a row, and the user needs to hear it once.
    void warn();

private:
    // Marks the outermost handler of one user action; nested ones join it.
    class Action {
    public:
        explicit Action(ChooserLogic& logic);
        ~Action();
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        FolderReads::Entry m_entry;
        ChooserLogic& m_logic;
    };
    // False once the user's next action, taken while a folder was being read, superseded this
    // one: its remaining steps are left out.
    static bool live() { return FolderReads::shared().live(); }

    ChooserControls m_c;
    ChooserForm& m_form;
    WarningBeep& m_beep;
    const Volumes& m_volumes;
    int m_depth = 0;
    bool m_warned = false;
    bool m_quiet = false;           // a nested accept has produced the result
    bool m_revertingDrive = false;
};

}  // namespace filechooser
