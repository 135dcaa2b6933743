#include "filechooser/chooser_logic.h"

#include "filechooser/path_rules.h"

namespace filechooser {

ChooserLogic::Action::Action(ChooserLogic& logic) : m_logic(logic) {
    if (m_logic.m_depth++ == 0 || m_entry.beginsAction()) m_logic.m_warned = false;
}

ChooserLogic::Action::~Action() { --m_logic.m_depth; }

ChooserLogic::ChooserLogic(ChooserControls controls, ChooserForm& form, WarningBeep& beep,
                           const Volumes& volumes, QObject* parent)
    : QObject(parent), m_c(controls), m_form(form), m_beep(beep), m_volumes(volumes) {
    connect(&m_c.Text1, &TextBox::changed, this, &ChooserLogic::Text1_Change);
    connect(&m_c.File1, &FileList::clicked, this, &ChooserLogic::File1_Click);
    connect(&m_c.File1, &FileList::doubleClicked, this, &ChooserLogic::File1_DblClick);
    connect(&m_c.Dir1, &DirList::clicked, this, &ChooserLogic::Dir1_Click);
    connect(&m_c.Dir1, &DirList::changed, this, &ChooserLogic::Dir1_Change);
    connect(&m_c.Dir1, &DirList::failed, this, &ChooserLogic::warn);
    connect(&m_c.Drive1, &DriveList::changed, this, &ChooserLogic::Drive1_Change);
    connect(&m_c.FileTypes, &TypeList::clicked, this, &ChooserLogic::FileTypes_Click);
}

void ChooserLogic::warn() {
    if (!live() || m_quiet || (m_depth > 0 && m_warned)) return;
    m_warned = true;
    m_beep.beep();
}

void ChooserLogic::Form_Activate() {
    Action action(*this);
    m_c.File1.setListIndex(-1);
    if (m_c.FileTypes.listCount() == 0) m_c.FileTypes.addItem(QString::fromLatin1(kAllFilesEntry));
    m_c.FileTypes.setListIndex(0);
    if (!live()) return;
    if (!m_c.File1.setPattern(SelectedPattern())) warn();
    if (!live()) return;
    m_c.Text1.setText(m_c.File1.pattern());
    if (!m_c.Dir1.setPath(m_c.File1.path())) warn();
    if (!live()) return;
    ShowDirLabel();
    PickKind = kFolderClickedOrMoved;
    m_c.FullPath.setText(QString());
}

void ChooserLogic::Text1_Change() { PickKind = kNameTyped; }

void ChooserLogic::File1_Click() {
    Action action(*this);
    m_c.Text1.setText(m_c.File1.fileName());
    PickKind = kFileClicked;
}

void ChooserLogic::File1_DblClick() { Command1_Click(); }

void ChooserLogic::Dir1_Click() { PickKind = kFolderClickedOrMoved; }

void ChooserLogic::Dir1_Change() {
    Action action(*this);
    ShowDirLabel();
    // The file list follows the folder and keeps its pattern.
    if (!m_c.File1.setPath(m_c.Dir1.path())) warn();
    if (!live()) return;
    if (!m_c.File1.setPattern(SelectedPattern())) warn();
    if (!live()) return;
    m_c.Drive1.setDrive(m_c.Dir1.path());
    m_c.Text1.setText(m_c.File1.pattern());
    PickKind = kFolderClickedOrMoved;
}

void ChooserLogic::Drive1_Change() {
    if (m_revertingDrive) return;
    Action action(*this);
    if (!m_c.Dir1.openDrive(m_c.Drive1.drive())) {
        if (!live()) return;
        // A volume without a medium, or one that went away: stay where the lists are.
        warn();
        m_revertingDrive = true;
        m_c.Drive1.setDrive(m_c.Dir1.path());
        m_revertingDrive = false;
        return;
    }
    if (!live()) return;
    m_c.Text1.setText(m_c.File1.pattern());
    PickKind = kFolderClickedOrMoved;
}

void ChooserLogic::FileTypes_Click() {
    Action action(*this);
    if (!m_c.File1.setPattern(SelectedPattern())) warn();
    if (!live()) return;
    m_c.Text1.setText(m_c.File1.pattern());
}

void ChooserLogic::Command1_Click() {
    Action action(*this);
    const bool wasQuiet = m_quiet;
    switch (PickKind) {
    case kNameTyped:
        // A listed name comes back through File1_Click and File1_DblClick, which run this
        // action again, nested, and set the result.
        if (!m_c.File1.setFileName(m_c.Text1.text())) warn();
        if (!live()) break;
        if (!m_c.FullPath.text().isEmpty()) {
            m_quiet = true;
            CloseFileDialog();
        }
        if (!m_c.Dir1.setPath(m_c.File1.path())) warn();
        break;
    case kFolderClickedOrMoved:
        if (!m_c.Dir1.setPath(m_c.Dir1.list(m_c.Dir1.listIndex()))) warn();
        if (!live()) break;
        Dir1_Change();
        break;
    default:  // kFileClicked, and any other value
        // The file list's folder is the one the name was picked from; after a typed path it
        // is ahead of the directory list, which follows only afterwards.
        m_c.FullPath.setText(resultPath(m_c.File1.path(), m_c.Text1.text()));
        CloseFileDialog();
        break;
    }
    m_quiet = wasQuiet;
}

void ChooserLogic::Command2_Click() {
    Action action(*this);
    m_c.FullPath.setText(QString());
    CloseFileDialog();
}

bool ChooserLogic::Form_KeyUp(int keyCode, int shift) {
    if (shift != kAltMask) return false;
    switch (keyCode) {
    case 'N': m_form.focusControl(FocusTarget::Text1); return true;
    case 'D': m_form.focusControl(FocusTarget::Dir1); return true;
    case 'T': m_form.focusControl(FocusTarget::FileTypes); return true;
    case 'V': m_form.focusControl(FocusTarget::Drive1); return true;
    default: return false;
    }
}

void ChooserLogic::CloseFileDialog() {
    m_c.FileTypes.clear();
    m_form.hideForm();
}

void ChooserLogic::ShowDirLabel() {
    const QString folder = m_c.Dir1.path();
    m_form.setLabel1Caption(folder);
    if (m_form.label1WidthTwips() > kDirLabelMaxTwips)
        m_form.setLabel1Caption(shortenedFolder(folder, m_volumes.rootOf(folder)));
}

QString ChooserLogic::SelectedPattern() const { return selectedPattern(m_c.FileTypes.text()); }

}  // namespace filechooser
