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

class CommonDialog;
class PrintSurface;

// The one working window: every control the user works with, and the handlers that bind them
// to the engine and the practice code. Controls are public members named as designed.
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

    // Handlers.
    void TxtMessage_Change();
    void Playit_Click();
    void PauseMessage_Click();
    void Continue_Click();
    void Stop_Click();
    void TestRcv_Click();
    void TestSend_Click();
    void LoadTextFile_Click();
    void PlayTextFile_Click();
    void ViewTextFile_Click();
    void Option333Hz_Click();
    void Option667Hz_Click();
    void Option1000Hz_Click();
    void Optionwpm_Click(int Index);
    void ShowCodeOn_Click();
    void ShowCodeOff_Click();
    void ShowLettersOn_Click();
    void ShowLettersOff_Click();
    void Exit_DittleyFrm_Click();
    void QuitProgram();
    void SaveOptions();
    // Help menu.
    void Main_Help_Click();
    void CopyRightNot_Click();

    // Controls.
    PrintSurface* surface = nullptr;
    QFrame* Panel3D1 = nullptr;
    QFrame* Panel3D2 = nullptr;
    QFrame* Panel3D3 = nullptr;
    QFrame* Panel3D4 = nullptr;
    QFrame* Panel3D5 = nullptr;
    QLabel* LabPlayCaption = nullptr;
    QPlainTextEdit* TxtMessage = nullptr;
    QPushButton* Playit = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QRadioButton*, 5> Optionwpm{};  // indexes 1 to 4; there is no index 0
    QLabel* Label7 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* Option333Hz = nullptr;
    QRadioButton* Option667Hz = nullptr;
    QRadioButton* Option1000Hz = nullptr;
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
    QPushButton* PauseMessage = nullptr;
    QPushButton* Continue = nullptr;
    QPushButton* Stop = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* TestSend = nullptr;
    QPushButton* TestRcv = nullptr;
    QLabel* Eval = nullptr;

    QAction* Exit_DittleyFrm = nullptr;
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
    void selectToneOption(int hertz) override;
    bool showCodeOnChecked() const override;
    void setShowCodeChecks(bool on) override;
    bool showLettersOnChecked() const override;
    void setShowLettersChecks(bool on) override;
    void messageBox(const QString& text) override;
    platform::SettingsStore& settings() override { return *m_platform.settings; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void bringBackModalWindow(bool onlyIfOutOfSight = false);
    void buildControls();
    void buildMenus();
    void setTabOrder();
    void connectHandlers();
    void sizeClientArea();
    void centreOnScreen();
    bool resolveAccessKeyClash(int key);

    Platform m_platform;
    engine::SharedValues m_values;
    QButtonGroup* m_speedGroup = nullptr;
    bool m_quitting = false;
    widgets::CentreOnceFramed m_centring;
    QString m_messageSeen;  // the message box's text at its last change
};

}  // namespace shell
