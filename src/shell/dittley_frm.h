#pragma once
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "engine/options_window.h"
#include "practice/main_window_port.h"
#include "shell/help/help_viewer.h"
#include "platform/settings_store.h"
#include "sound/sound_voice.h"
#include "widgets/centring.h"

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace shell {

// A bare declaration is enough while the header only holds pointers; a source file that calls into
// either class must include its header.
class CommonDialog;
class PrintSurface;

// The one working window. It owns its controls, named as designed, and lends them to nobody:
// the player and the practice handlers reach it as a practice::MainWindowPort (an
// engine::KeyingWindow with more), the oscillator controls and the settings as an
// engine::OptionsWindow. Every control carries its designed name as its objectName, by which
// tests and accessibility tools find it.
class DittleyFrm final : public QMainWindow, public practice::MainWindowPort, public engine::OptionsWindow {
    Q_OBJECT
public:
    // What the window reaches the outside world through; tests pass fakes.
    struct Platform {
        platform::Clock* clock = nullptr;
        std::unique_ptr<sound::SoundVoice> voice;
        platform::SettingsStore* settings = nullptr;
        practice::LetterSource* letters = nullptr;
        std::function<void()> endProgram;  // ends the program at once
        shell::HelpViewer* helpViewer = nullptr;  // null: the program's own viewer
    };
    static Platform systemPlatform();

    explicit DittleyFrm(Platform platform, QWidget* parent = nullptr);
    ~DittleyFrm() override;

    // The load sequence: centre, build the engine, open the voice, apply the stored settings, show.
    void Form_Load();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Qt calls this only for objects the filter was installed on; returning true ends the event
    // there, false lets it go on to the object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Events not dealt with here must go on to QMainWindow, or its ordinary handling of them
    // stops.
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Qt can send this more than once, for example when a minimised window is restored, so work
    // meant for the first showing needs its own guard.
    void showEvent(QShowEvent* event) override;

private:
    // Each panel is built, described for a screen reader and connected to its handlers in one
    // function; the handlers of the practice and the engine are connected straight to them.
    void buildSpeedPanel(QWidget* client);
    void buildFrequencyPanel(QWidget* client);
    void buildTextFilePanel(QWidget* client);
    void buildMessageControls(QWidget* client);
    void buildPlayControlPanel(QWidget* client);
    void buildSelfTestPanel(QWidget* client);
    void buildMenus();
    void setTabOrder();
    void sizeClientArea();
    void centreOnScreen();
    void bringBackModalWindow(bool onlyIfOutOfSight = false);
    bool resolveAccessKeyClash(int key);

    // The handlers with a body of their own.
    void Main_Help_Click();
    void CopyRightNot_Click();
    void QuitProgram();

    // engine::KeyingWindow
    bool stopRequested() const override;
    bool pauseRequested() const override;
    void beginPlaying() override;
    void endPlaying() override;
    QString fileStatus() const override;
    void setFileStatus(const QString& caption) override;
    bool showLettersOn() const override;
    bool showCodeOn() const override;
    void clearPrint() override;
    void printLine(const QString& line) override;
    int outerHeight() const override;
    int printY() const override;
    int lineHeight() const override;
    engine::SharedValues& shared() override { return m_values; }
    platform::Clock& clock() override { return *m_platform.clock; }
    sound::SoundVoice& voice() override { return *m_platform.voice; }
    void yield() override;
    void yieldUntilEvent() override;
    void yieldFor(platform::Millis timeout) override;

    // practice::MainWindowPort
    QString evalCaption() const override;
    void setEvalCaption(const QString& caption) override;
    bool evalVisible() const override;
    void setEvalVisible(bool visible) override;
    void requestPause() override;
    void withdrawPause() override;
    void requestStop() override;
    void announce(const QString& message) override;
    QString messageText() const override;
    QString filePath() const override;
    void setFilePath(const QString& caption) override;
    bool fileShown() const override;
    void setFileShown(bool shown) override;
    QString text3() const override;
    void setText3(const QString& text) override;
    void showGuessDialog(const QString& prompt) override;
    QString chooseFile(const QString& caption) override;
    void reportFileError(const QString& message) override;
    void showNote(const QString& message) override;
    practice::LetterSource& letterSource() override { return *m_platform.letters; }

    // engine::OptionsWindow
    int selectedSpeedOption() const override;
    void selectSpeedOption(int index) override;
    int selectedToneOption() const override;
    // A tone is named by its pitch in hertz, a speed by its button index, so the two numbers are
    // not interchangeable.
    void selectToneOption(int hertz) override;
    bool showCodeOnChecked() const override;
    void setShowCodeChecks(bool on) override;
    bool showLettersOnChecked() const override;
    void setShowLettersChecks(bool on) override;
    void messageBox(const QString& text) override;
    platform::SettingsStore& settings() override { return *m_platform.settings; }

    Platform m_platform;
    engine::SharedValues m_values;
    bool m_quitting = false;
    widgets::CentreOnceFramed m_centring;
    QString m_messageSeen;  // the message box's text at its last change

    // The controls, panel by panel.
    PrintSurface* surface = nullptr;
    QFrame* Panel3D2 = nullptr;  // speed
    QLabel* Label3 = nullptr;
    std::array<QRadioButton*, 5> Optionwpm{};  // indexes 1 to 4; there is no index 0
    QButtonGroup* m_speedGroup = nullptr;
    QFrame* Panel3D3 = nullptr;  // oscillator frequency
    QLabel* Label7 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* Option333Hz = nullptr;
    QRadioButton* Option667Hz = nullptr;
    QRadioButton* Option1000Hz = nullptr;
    QFrame* Panel3D1 = nullptr;  // text file operations
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* FileStatus = nullptr;
    QLabel* LoadLabel = nullptr;
    QLabel* FilePath = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPushButton* LoadTextFile = nullptr;
    QPushButton* PlayTextFile = nullptr;
    QPushButton* ViewTextFile = nullptr;
    QLabel* LabPlayCaption = nullptr;  // the message
    QPlainTextEdit* TxtMessage = nullptr;
    QPushButton* Playit = nullptr;
    QFrame* Panel3D4 = nullptr;  // play control
    QPushButton* PauseMessage = nullptr;
    QPushButton* Continue = nullptr;
    QPushButton* Stop = nullptr;
    QFrame* Panel3D5 = nullptr;  // self test
    QLabel* Label1 = nullptr;
    QPushButton* TestSend = nullptr;
    QPushButton* TestRcv = nullptr;
    QLabel* Eval = nullptr;
    QAction* Exit_DittleyFrm = nullptr;  // the menus
    QMenu* Settings = nullptr;
    QMenu* ShowCode = nullptr;
    QAction* ShowCodeOn = nullptr;
    QAction* ShowCodeOff = nullptr;
    QMenu* ShowLetters = nullptr;
    QAction* ShowLettersOn = nullptr;
    QAction* ShowLettersOff = nullptr;
    QMenu* Get_Help = nullptr;
    QAction* Main_Help = nullptr;
    QAction* CopyRightNot = nullptr;
    CommonDialog* CMDialog1 = nullptr;  // the route to the help viewer
};

}  // namespace shell
