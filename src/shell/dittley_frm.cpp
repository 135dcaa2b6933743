#include "shell/dittley_frm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcutEvent>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "engine/oscillator_controls.h"
#include "engine/settings.h"
#include "filechooser/get_file_frm.h"
#include "platform/event_pump.h"
#include "platform/window_frame.h"
#include "practice/clock_seeded_letters.h"
#include "practice/get_guess_frm.h"
#include "practice/play_control.h"
#include "practice/self_test.h"
#include "practice/text_file.h"
#include "shell/about_frm.h"
#include "shell/accessible_surface.h"
#include "shell/help/common_dialog.h"
#include "shell/help/help_file.h"
#include "shell/icons.h"
#include "shell/main_window_ref.h"
#include "shell/print_surface.h"
#include "shell/startup_frm.h"
#include "sound/system_voice.h"
#include "widgets/accessible_group.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/own_title_bar.h"
#include "widgets/twips.h"
#include "widgets/window_arithmetic.h"

namespace shell {

using widgets::designFont;
using widgets::kLightGrey;
using widgets::msSansSerif;
using widgets::setBackground;
using widgets::twips;
using widgets::twipsRect;

namespace {

const QColor kCyan(0, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kDarkRed(192, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);


void setButtonColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

// Each control carries its designed name, which tests and accessibility tools can find it by.
void name(QObject* control, const char* designedName) { control->setObjectName(QString::fromLatin1(designedName)); }

// A 3-D panel used as a coloured container.
QFrame* panel(QWidget* parent, const char* designedName, const QColor& colour, QRect geometry) {
    auto* f = new widgets::GroupPanel(parent);
    name(f, designedName);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(2);
    setBackground(f, colour);
    f->setGeometry(geometry);
    return f;
}

QLabel* label(QWidget* parent, const char* designedName, const QString& caption, const QColor& background,
              QRect geometry) {
    auto* l = new QLabel(caption, parent);
    name(l, designedName);
    l->setTextFormat(Qt::PlainText);  // a file name such as "<b>.txt" is shown as it is
    setBackground(l, background);
    setTextColour(l, QApplication::palette().color(QPalette::WindowText));
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPushButton* button(QWidget* parent, const char* designedName, const QString& caption, QRect geometry) {
    auto* b = new QPushButton(caption, parent);
    name(b, designedName);
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}

QRadioButton* option(QWidget* parent, const char* designedName, const QString& caption, QRect geometry,
                     const QColor& text) {
    auto* o = new QRadioButton(caption, parent);
    name(o, designedName);
    setBackground(o, kCyan);
    setButtonColour(o, kCyan);  // a button fills its background with the button colour
    setTextColour(o, text);
    o->setGeometry(geometry);
    return o;
}

// A menu and a menu item carry their designed names too.
template <class MenuOrBar>
QMenu* menu(MenuOrBar* parent, const char* designedName, const QString& caption) {
    auto* m = new QMenu(caption, parent);
    name(m, designedName);
    parent->addMenu(m);
    return m;
}

QAction* item(QWidget* parent, const char* designedName, const QString& caption) {
    auto* a = new QAction(caption, parent);
    name(a, designedName);
    parent->addAction(a);
    return a;
}

// A panel is read as a group named by its caption, as a reader would say it: one blank between
// the two lines of the tone's heading, no blank before " Self Test".
void nameAfterCaption(QWidget* panel, std::initializer_list<const QLabel*> captionLines) {
    QStringList words;
    for (const QLabel* line : captionLines) words << line->text().trimmed();
    panel->setAccessibleName(words.join(QLatin1Char(' ')));
}

QPlainTextEdit* textBox(QWidget* parent, const char* designedName, QRect geometry) {
    auto* t = new QPlainTextEdit(parent);
    name(t, designedName);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setTabChangesFocus(true);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, kWhite);
    t->setPalette(p);
    t->setGeometry(geometry);
    return t;
}

// A message box has a fixed size: where the toolkit draws the frame, it would offer maximise.
void offerNoMaximise(QMessageBox& box) { widgets::offerNeitherMinimiseNorMaximise(box, true); }

// A multi-line box's text has CR LF line ends, so a line end sounds as the carriage-return code.
QString withCrLf(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
QString withoutCr(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A note over the window, without a modal box in the way of the practice, and without taking
// the focus. Its text may hold a file name, which is shown as it is, never as markup.
QMessageBox* showNoteOver(QWidget* owner, const QString& text) {
    auto* note = new QMessageBox(QMessageBox::Information, owner->windowTitle(), text, QMessageBox::Ok, owner);
    note->setTextFormat(Qt::PlainText);
    note->setWindowModality(Qt::NonModal);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->show();
    return note;
}

// Told once.
void noSoundNote() {
    if (MainWindowRef.isNull()) return;
    showNoteOver(MainWindowRef, QStringLiteral("No sound: neither a sound server nor a sound device could be "
                                               "reached. The Morse is shown but not heard."));
}

const QString kPanelNoteName = QStringLiteral("DittleyFrm.note");

}  // namespace

DittleyFrm::Platform DittleyFrm::systemPlatform() {
    static platform::IniSettingsStore store;
    static practice::ClockSeededLetters letters;
    Platform p;
    p.clock = &platform::systemClock();
    p.voice = sound::makeSystemVoice(noSoundNote);
    p.settings = &store;
    p.letters = &letters;
    p.endProgram = [] {
        // Everything worth keeping is on disk and the voice is closed: leave from wherever the
        // quit came, even from inside a playback's nested event handling.
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    };
    return p;
}

DittleyFrm::DittleyFrm(Platform platform, QWidget* parent) : QMainWindow(parent), m_platform(std::move(platform)) {
    setObjectName(QStringLiteral("DittleyFrm"));
    setWindowTitle(QStringLiteral("Dittley"));
    setFont(msSansSerif());
    setWindowIcon(mainWindowIcon());
    CMDialog1 = new CommonDialog(this, m_platform.helpViewer);
    surface = new PrintSurface(this);
    name(surface, "DittleyFrm.surface");
    setBackground(surface, kCyan);
    setCentralWidget(surface);
    buildSpeedPanel(surface);
    buildFrequencyPanel(surface);
    buildTextFilePanel(surface);
    buildMessageControls(surface);
    buildPlayControlPanel(surface);
    buildSelfTestPanel(surface);
    buildMenus();
    setTabOrder();
    sizeClientArea();
    qApp->installEventFilter(this);
    // On X11 a click on the main window, the focus it is given, or the minimising of the modal
    // window that blocks it, reaches no handler of the window: a minimised modal window comes
    // back at once there.
    platform::onClickOrFocus(*this, [this] {
        bringBackModalWindow(true);
        platform::takeBackKeyboard(*this);
    });
    platform::keepInSightWhileBlocked(*this);
}

DittleyFrm::~DittleyFrm() {
    qApp->removeEventFilter(this);
    if (MainWindowRef == this) MainWindowRef = nullptr;
}

// toggled(true) also fires when code selects an option, as the load step relies on.
void DittleyFrm::buildSpeedPanel(QWidget* client) {
    Panel3D2 = panel(client, "Panel3D2", kCyan, twipsRect(1815, 600, 1215, 1980));
    Label3 = label(Panel3D2, "Label3", QStringLiteral("SPEED"), kCyan, twipsRect(150, 0, 705, 240));
    const char* speedCaptions[] = {nullptr, "  &5 wpm", "1&0 wpm", "1&5 wpm", "&20 wpm"};
    const char* speedNames[] = {nullptr, "Optionwpm(1)", "Optionwpm(2)", "Optionwpm(3)", "Optionwpm(4)"};
    const int speedTops[] = {0, 390, 750, 1140, 1530};
    m_speedGroup = new QButtonGroup(this);
    for (int index = 1; index <= 4; ++index) {
        Optionwpm[index] = option(Panel3D2, speedNames[index], QString::fromLatin1(speedCaptions[index]),
                                  twipsRect(0, speedTops[index], 1125, 270), Qt::black);
        m_speedGroup->addButton(Optionwpm[index], index);
    }
    nameAfterCaption(Panel3D2, {Label3});
    new widgets::OptionGroupTabbing({Optionwpm[1], Optionwpm[2], Optionwpm[3], Optionwpm[4]});
    connect(m_speedGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) engine::Optionwpm_Click(*this, id);
    });
}

void DittleyFrm::buildFrequencyPanel(QWidget* client) {
    Panel3D3 = panel(client, "Panel3D3", kCyan, twipsRect(3240, 330, 1365, 2310));
    Label7 = label(Panel3D3, "Label7", QStringLiteral("OSCILLATOR "), kCyan, twipsRect(75, 0, 1260, 210));
    Label2 = label(Panel3D3, "Label2", QStringLiteral("FREQUENCY"), kCyan, twipsRect(75, 270, 1275, 225));
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    Option333Hz = option(Panel3D3, "Option333Hz", QStringLiteral("&333 Hertz"), twipsRect(0, 660, 1380, 360),
                         windowText);
    Option667Hz = option(Panel3D3, "Option667Hz", QStringLiteral("&667 Hertz"), twipsRect(0, 1140, 1380, 360),
                         windowText);
    Option1000Hz = option(Panel3D3, "Option1000Hz", QStringLiteral("&1000 Hertz"), twipsRect(0, 1605, 1380, 360),
                          windowText);
    Option1000Hz->setChecked(true);  // as designed, before its handler is connected
    nameAfterCaption(Panel3D3, {Label7, Label2});
    new widgets::OptionGroupTabbing({Option333Hz, Option667Hz, Option1000Hz});
    // Option333Hz_Click, Option667Hz_Click and Option1000Hz_Click.
    for (auto [o, hertz] : {std::pair{Option333Hz, 333}, {Option667Hz, 667}, {Option1000Hz, 1000}})
        connect(o, &QRadioButton::toggled, this, [this, hertz](bool on) {
            if (on) engine::ToneOption_Click(*this, hertz);
        });
}

void DittleyFrm::buildTextFilePanel(QWidget* client) {
    Panel3D1 = panel(client, "Panel3D1", kGrey, twipsRect(4920, 180, 4350, 3990));
    Label8 = label(Panel3D1, "Label8", QStringLiteral("TEXT FILE OPERATIONS"), kGrey,
                   twipsRect(1080, 255, 2295, 240));
    Label4 = label(Panel3D1, "Label4", QStringLiteral("Play Status:"), kGrey, twipsRect(420, 600, 1110, 210));
    FileStatus = label(Panel3D1, "FileStatus", practice::kFileStatusAtStartUp, kGrey,
                       twipsRect(1635, 600, 2415, 210));
    LoadLabel = label(Panel3D1, "LoadLabel", QStringLiteral("File Loaded:"), kGrey, twipsRect(420, 915, 1155, 210));
    QFont underlined = LoadLabel->font();
    underlined.setUnderline(true);
    LoadLabel->setFont(underlined);
    FilePath = label(Panel3D1, "FilePath", practice::kFilePathAtStartUp, kGrey, twipsRect(420, 1155, 3720, 300));
    FilePath->setWordWrap(true);
    Label5 = label(Panel3D1, "Label5", QStringLiteral("File Display"), kGrey, twipsRect(420, 1500, 1635, 210));
    Text3 = textBox(Panel3D1, "Text3", twipsRect(375, 1740, 3525, 1320));
    Text3->setAccessibleName(QStringLiteral("File Display"));
    LoadTextFile =
        button(Panel3D1, "LoadTextFile", practice::kLoadTextFileCaption, twipsRect(390, 3210, 1150, 500));
    PlayTextFile =
        button(Panel3D1, "PlayTextFile", practice::kPlayTextFileCaption, twipsRect(1635, 3210, 1150, 500));
    ViewTextFile = button(Panel3D1, "ViewTextFile", practice::kViewFileCaption, twipsRect(2895, 3210, 1150, 500));
    nameAfterCaption(Panel3D1, {Label8});
    // A buddy is what Qt reports as "labelled by" and "label for"; none of these captions has an
    // access key, so nothing else changes.
    Label4->setBuddy(FileStatus);
    LoadLabel->setBuddy(FilePath);
    Label5->setBuddy(Text3);
    connect(LoadTextFile, &QPushButton::clicked, this, [this] { practice::LoadTextFile_Click(*this); });
    connect(PlayTextFile, &QPushButton::clicked, this, [this] { practice::PlayTextFile_Click(*this); });
    connect(ViewTextFile, &QPushButton::clicked, this, [this] { practice::ViewTextFile_Click(*this); });
}

void DittleyFrm::buildMessageControls(QWidget* client) {
    LabPlayCaption = label(client, "LabPlayCaption",
                           QStringLiteral("Enter or change message in box below.  Then click on \"Play Message\"."),
                           kCyan, twipsRect(1995, 2595, 2445, 645));
    LabPlayCaption->setWordWrap(true);
    TxtMessage = textBox(client, "TxtMessage", twipsRect(1815, 3285, 2775, 1590));
    TxtMessage->setAccessibleName(QStringLiteral("Message"));
    Playit = button(client, "Playit", QStringLiteral("Play &Message"), twipsRect(2385, 4965, 1400, 500));
    // Only a real change: an input method's commit as the focus leaves the box (Wayland) reports
    // a change of nothing, which would replace the letter a receive test is asking about.
    connect(TxtMessage, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = TxtMessage->toPlainText();
        if (text == m_messageSeen) return;
        m_messageSeen = text;
        practice::TxtMessage_Change(*this);
    });
    connect(Playit, &QPushButton::clicked, this, [this] { practice::Playit_Click(*this); });
}

void DittleyFrm::buildPlayControlPanel(QWidget* client) {
    Panel3D4 = panel(client, "Panel3D4", kCyan, twipsRect(2085, 5505, 2055, 585));
    PauseMessage = button(Panel3D4, "PauseMessage", QStringLiteral("&Pause"), twipsRect(10, 10, 1000, 260));
    Continue = button(Panel3D4, "Continue", QStringLiteral("&Continue"), twipsRect(1030, 10, 1000, 260));
    Stop = button(Panel3D4, "Stop", QStringLiteral("&Stop"), twipsRect(15, 270, 2030, 260));
    PauseMessage->setEnabled(false);
    Continue->setEnabled(false);
    connect(PauseMessage, &QPushButton::clicked, this, [this] { practice::PauseMessage_Click(*this); });
    connect(Continue, &QPushButton::clicked, this, [this] { practice::Continue_Click(*this); });
    connect(Stop, &QPushButton::clicked, this, [this] { practice::Stop_Click(*this); });
}

void DittleyFrm::buildSelfTestPanel(QWidget* client) {
    Panel3D5 = panel(client, "Panel3D5", kDarkRed, twipsRect(4905, 4260, 4380, 2160));
    Label1 = label(Panel3D5, "Label1", QStringLiteral(" Self Test"), kGreen, twipsRect(1740, 105, 930, 240));
    setTextColour(Label1, Qt::black);
    TestSend = button(Panel3D5, "TestSend", QStringLiteral("S&end"), twipsRect(840, 495, 1215, 300));
    setButtonColour(TestSend, widgets::windowSystemColour());
    TestRcv = button(Panel3D5, "TestRcv", QStringLiteral("&Receive"), twipsRect(2280, 495, 1215, 300));
    setButtonColour(TestRcv, kLightGrey);
    Eval = new QLabel(Panel3D5);
    name(Eval, "Eval");
    Eval->setTextFormat(Qt::PlainText);  // it shows what the user typed
    Eval->setGeometry(twipsRect(100, 1710, 4170, 300));
    Eval->setFrameStyle(QFrame::Box | QFrame::Plain);
    Eval->setAlignment(Qt::AlignCenter);
    Eval->setFont(designFont(QStringLiteral("Courier"), 9.75));
    setBackground(Eval, QApplication::palette().color(QPalette::Window));
    Eval->hide();
    nameAfterCaption(Panel3D5, {Label1});
    // The verdict is the Self Test's value. A reader says the loose captions of a panel the focus
    // comes into: back on Receive from the answer, it said the verdict there and then again as
    // the window's announcement of it.
    Label1->setBuddy(Eval);
    connect(TestRcv, &QPushButton::clicked, this, [this] { practice::TestRcv_Click(*this); });
    connect(TestSend, &QPushButton::clicked, this, [this] { practice::TestSend_Click(*this); });
}

// The client area below the menu bar is the designed size.
void DittleyFrm::sizeClientArea() {
    const int width = twips(9600);
    resize(width, twips(6465) + menuBar()->heightForWidth(width));
}

// triggered fires for the user's choice only: setting a check mark from code runs no handler.
void DittleyFrm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setFont(QApplication::font());
    Exit_DittleyFrm = item(bar, "Exit_DittleyFrm", QStringLiteral("&Quit"));
    Settings = menu(bar, "Settings", QStringLiteral("&Settings"));
    ShowCode = menu(Settings, "ShowCode", QStringLiteral("&Show Code"));
    ShowCodeOn = item(ShowCode, "ShowCodeOn", QStringLiteral("Yes"));
    ShowCodeOff = item(ShowCode, "ShowCodeOff", QStringLiteral("No"));
    ShowLetters = menu(Settings, "ShowLetters", QStringLiteral("&Show Letters"));
    ShowLettersOn = item(ShowLetters, "ShowLettersOn", QStringLiteral("Yes"));
    ShowLettersOff = item(ShowLetters, "ShowLettersOff", QStringLiteral("No"));
    Get_Help = menu(bar, "Get_Help", QStringLiteral("&Help"));
    Main_Help = item(Get_Help, "Main_Help", QStringLiteral("&Contents"));
    CopyRightNot = item(Get_Help, "CopyRightNot", QStringLiteral("&About Dittley..."));
    for (QAction* check : {ShowCodeOn, ShowCodeOff, ShowLettersOn, ShowLettersOff}) check->setCheckable(true);
    connect(Exit_DittleyFrm, &QAction::triggered, this, &DittleyFrm::QuitProgram);
    connect(ShowCodeOn, &QAction::triggered, this, [this] { engine::ShowCodeOn_Click(*this); });
    connect(ShowCodeOff, &QAction::triggered, this, [this] { engine::ShowCodeOff_Click(*this); });
    connect(ShowLettersOn, &QAction::triggered, this, [this] { engine::ShowLettersOn_Click(*this); });
    connect(ShowLettersOff, &QAction::triggered, this, [this] { engine::ShowLettersOff_Click(*this); });
    connect(Main_Help, &QAction::triggered, this, &DittleyFrm::Main_Help_Click);
    connect(CopyRightNot, &QAction::triggered, this, &DittleyFrm::CopyRightNot_Click);
}

void DittleyFrm::setTabOrder() {
    const QWidget* order[] = {Optionwpm[1], Optionwpm[2], Optionwpm[3], Optionwpm[4], Option333Hz, Option667Hz,
                              Option1000Hz, TxtMessage,   Playit,       Text3,        LoadTextFile, PlayTextFile,
                              ViewTextFile, PauseMessage, Continue,     Stop,         TestSend,     TestRcv};
    for (std::size_t k = 0; k + 1 < std::size(order); ++k)
        QWidget::setTabOrder(const_cast<QWidget*>(order[k]), const_cast<QWidget*>(order[k + 1]));
    for (QWidget* w : findChildren<QLabel*>()) w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : findChildren<QFrame*>())
        if (qobject_cast<QPlainTextEdit*>(w) == nullptr) w->setFocusPolicy(Qt::NoFocus);
    surface->setFocusPolicy(Qt::NoFocus);
    // While a screen reader listens, Tab comes from the message box to the lines a play printed.
    surface->page()->joinTabOrder(TxtMessage, Playit);
}

void DittleyFrm::Form_Load() {
    MainWindowRef = this;
    centreOnScreen();
    m_values.codeTable.build();
    m_values.timing = engine::kLoadTiming;
    m_values.ToneFrequency = engine::kLoadToneFrequency;
    voice().open();
    m_values.HelpFilePath = helpFilePathOfProgram();
    CMDialog1->setHelpFile(m_values.HelpFilePath);
    engine::LoadSettings(*this);
    show();
    // The frame is known only once the window is shown; centre again on the outer size.
    if (frameGeometry().size() != size()) centreOnScreen();
    TxtMessage->setFocus();
    m_values.LoadingSettings = false;
    unloadStartupFrm();
}

bool DittleyFrm::event(QEvent* event) {
    if (m_centring.due(*this, *event)) centreOnScreen();
    return QMainWindow::event(event);
}

// While a modal window of ours is open, the main window takes no input. A desktop that hides
// that window anyway (minimised by a shortcut, or with the main window) would leave the program
// deaf: going back to the main window brings the modal window back in front.
void DittleyFrm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) bringBackModalWindow();
}

void DittleyFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous()) bringBackModalWindow();  // restored from minimised
}

void DittleyFrm::bringBackModalWindow(bool onlyIfOutOfSight) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this || !modal->isVisible()) return;
    if (onlyIfOutOfSight && !platform::outOfSight(*modal)) return;
    platform::bringBack(*modal);
}

void DittleyFrm::centreOnScreen() {
    // Centred with the window's outer size; before the first show that is its own size.
    using widgets::centredStart;
    using widgets::Halving;
    const QRect screen = this->screen()->geometry();
    const QSize outer = frameGeometry().size();
    m_centring.moveTo(*this, QPoint(centredStart(screen.x(), screen.width(), outer.width(), Halving::FreeRoom),
                                    centredStart(screen.y(), screen.height(), outer.height(), Halving::FreeRoom)));
}

// --- the Help menu and Quit, the handlers with a body of their own ---

void DittleyFrm::Main_Help_Click() {
    CMDialog1->setHelpCommand(shell::kHelpContents);
    CMDialog1->setAction(CommonDialog::kActionHelp);
}

void DittleyFrm::CopyRightNot_Click() {
    // Modal: a playback that yielded to this handler waits here until About is closed.
    AboutFrm about(MainWindowRef);
    about.exec();
    activateWindow();  // without a window manager nothing else gives the input back
}

void DittleyFrm::QuitProgram() {
    // The Quit item and the window's close both come here; only the first one runs.
    if (m_quitting) return;
    m_quitting = true;
    voice().close();
    CMDialog1->setHelpCommand(shell::kHelpQuit);
    CMDialog1->setAction(CommonDialog::kActionHelp);
    engine::SaveOptions(*this);
    if (m_platform.endProgram) m_platform.endProgram();
}

void DittleyFrm::closeEvent(QCloseEvent* event) {
    QuitProgram();
    event->accept();
}

// Two access-key clashes across the menu bar are decided here rather than left to Qt's focus
// cycling: Alt+S stops a running playback at once and opens Settings otherwise; Alt+H hides a
// shown file and opens Help otherwise.
bool DittleyFrm::resolveAccessKeyClash(int key) {
    if (key == Qt::Key_S) {
        if (!stopRequested()) Stop->click();
        else menuBar()->setActiveAction(Settings->menuAction());
        return true;
    }
    if (key == Qt::Key_H && fileShown()) {
        ViewTextFile->click();
        return true;
    }
    return false;
}

bool DittleyFrm::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // An access key presses its button at once. Qt shows the press for 100 ms first, which would
    // put a tenth of a second between Alt+M and the first tone. A key shared by two buttons still
    // only moves the focus, as Qt does it.
    if (type == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button != nullptr && button->window() == this && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus)) button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool clash = key->modifiers() == Qt::AltModifier &&
                           (key->key() == Qt::Key_S || (key->key() == Qt::Key_H && fileShown()));
        if (clash && widget != nullptr && widget->window() == this && isActiveWindow()) {
            if (type == QEvent::ShortcutOverride) {
                event->accept();  // deliver it as a key press instead of an ambiguous shortcut
                return true;
            }
            if (resolveAccessKeyClash(key->key())) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- engine::KeyingWindow, with the play-control requests and the file view of the port ---

// The play-control requests are button states and nothing else, so a playback and the handlers
// that steer it share no other state: a stop stands while Playit is enabled (as when nothing
// plays), a pause while PauseMessage is disabled, with Continue lit. What the handlers may change
// while a playback yields to them is the player's to say: engine/keying_window.h, at yield().
bool DittleyFrm::stopRequested() const { return Playit->isEnabled(); }
bool DittleyFrm::pauseRequested() const { return !PauseMessage->isEnabled(); }
void DittleyFrm::beginPlaying() {
    // A disabled button hands the focus on along the tab order, to the file display box, where
    // typing goes nowhere; the message box is where the next message is typed.
    if (Playit->hasFocus()) TxtMessage->setFocus(Qt::OtherFocusReason);
    Playit->setEnabled(false);
    PauseMessage->setEnabled(true);
}
void DittleyFrm::endPlaying() { Playit->setEnabled(true); }
void DittleyFrm::requestPause() {
    PauseMessage->setEnabled(false);
    Continue->setEnabled(true);
}
void DittleyFrm::withdrawPause() {
    PauseMessage->setEnabled(true);
    Continue->setEnabled(false);
}
void DittleyFrm::requestStop() {
    Playit->setEnabled(true);
    Continue->setEnabled(false);
    PauseMessage->setEnabled(false);
}
// The caption is the state: the button offers to view the file until it is shown.
bool DittleyFrm::fileShown() const { return ViewTextFile->text() != practice::kViewFileCaption; }
void DittleyFrm::setFileShown(bool shown) {
    ViewTextFile->setText(shown ? practice::kHideFileCaption : practice::kViewFileCaption);
}

QString DittleyFrm::fileStatus() const { return FileStatus->text(); }
void DittleyFrm::setFileStatus(const QString& caption) {
    // Every change of the status follows from something the user did (a load, Play File, Pause,
    // Continue, Stop, the file's end), so each one is spoken.
    const bool changed = caption != FileStatus->text();
    FileStatus->setText(caption);
    if (changed) accessible::announce(*surface, Label4->text() + QLatin1Char(' ') + caption);
}
bool DittleyFrm::showLettersOn() const { return ShowLettersOn->isChecked(); }
bool DittleyFrm::showCodeOn() const { return ShowCodeOn->isChecked(); }
void DittleyFrm::clearPrint() { surface->clear(); }
void DittleyFrm::printLine(const QString& line) { surface->printLine(line); }
int DittleyFrm::outerHeight() const { return frameGeometry().height(); }
int DittleyFrm::printY() const { return surface->printY(); }
int DittleyFrm::lineHeight() const { return surface->lineHeight(); }
void DittleyFrm::yield() { platform::pumpEvents(); }
void DittleyFrm::yieldUntilEvent() { platform::pumpEventsOrWait(); }
void DittleyFrm::yieldFor(platform::Millis timeout) { platform::pumpEventsFor(static_cast<int>(timeout)); }

// --- practice::MainWindowPort ---

QString DittleyFrm::evalCaption() const { return Eval->text(); }
void DittleyFrm::setEvalCaption(const QString& caption) { Eval->setText(caption); }
bool DittleyFrm::evalVisible() const { return Eval->isVisibleTo(Panel3D5); }
void DittleyFrm::setEvalVisible(bool visible) {
    Eval->setVisible(visible);
    // The verdict is spoken where the user is; the focus stays in place for the next question.
    if (visible) accessible::announce(*surface, Eval->text());
}
void DittleyFrm::announce(const QString& message) { accessible::announce(*surface, message); }
QString DittleyFrm::messageText() const { return withCrLf(TxtMessage->toPlainText()); }
QString DittleyFrm::filePath() const { return FilePath->text(); }
void DittleyFrm::setFilePath(const QString& caption) {
    const bool changed = caption != FilePath->text();
    FilePath->setText(caption);
    if (changed) accessible::announce(*surface, LoadLabel->text() + QLatin1Char(' ') + caption);
}
QString DittleyFrm::text3() const { return withCrLf(Text3->toPlainText()); }
void DittleyFrm::setText3(const QString& text) { Text3->setPlainText(withoutCr(text)); }
void DittleyFrm::showGuessDialog(const QString& prompt) {
    practice::GetGuessFrm::ask(this, Panel3D5, prompt, m_values.GuessText);
}
QString DittleyFrm::chooseFile(const QString& caption) {
    const QString path = filechooser::chooseFile(this, caption);
    activateWindow();  // as after About
    return path;
}
void DittleyFrm::reportFileError(const QString& message) {
    // The message holds a file name, which is shown as it is, never as markup.
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    offerNoMaximise(box);
    box.exec();
    activateWindow();  // as after About: else the access keys go nowhere until a click
}

void DittleyFrm::showNote(const QString& message) {
    // A new note replaces the one before it, which would tell of an earlier load.
    for (QMessageBox* before : findChildren<QMessageBox*>(kPanelNoteName, Qt::FindDirectChildrenOnly)) {
        before->setObjectName(QString());
        before->close();
    }
    showNoteOver(this, message)->setObjectName(kPanelNoteName);
}

// --- engine::OptionsWindow ---

int DittleyFrm::selectedSpeedOption() const { return std::max(0, m_speedGroup->checkedId()); }
void DittleyFrm::selectSpeedOption(int index) {
    QRadioButton* o = Optionwpm.at(static_cast<std::size_t>(index));
    if (o->isChecked()) engine::Optionwpm_Click(*this, index);  // selecting the selected one still runs its handler
    else o->setChecked(true);
}
int DittleyFrm::selectedToneOption() const {
    if (Option333Hz->isChecked()) return 333;
    if (Option667Hz->isChecked()) return 667;
    if (Option1000Hz->isChecked()) return 1000;
    return 0;
}
void DittleyFrm::selectToneOption(int hertz) {
    QRadioButton* o = hertz == 333 ? Option333Hz : hertz == 667 ? Option667Hz : Option1000Hz;
    if (o->isChecked()) engine::ToneOption_Click(*this, hertz);  // as for the speed options
    else o->setChecked(true);
}
bool DittleyFrm::showCodeOnChecked() const { return ShowCodeOn->isChecked(); }
void DittleyFrm::setShowCodeChecks(bool on) {
    ShowCodeOn->setChecked(on);
    ShowCodeOff->setChecked(!on);
}
bool DittleyFrm::showLettersOnChecked() const { return ShowLettersOn->isChecked(); }
void DittleyFrm::setShowLettersChecks(bool on) {
    ShowLettersOn->setChecked(on);
    ShowLettersOff->setChecked(!on);
}
void DittleyFrm::messageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    offerNoMaximise(box);
    box.exec();
    activateWindow();  // as after About
}

}  // namespace shell
