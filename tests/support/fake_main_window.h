#pragma once
// The main window as the practice handlers see it, made of plain values. Dialog answers and
// chosen files are scripted; everything shown is recorded.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "practice/main_window_port.h"
#include "practice/text_file.h"
#include "support/fake_keying_window.h"

namespace fakes {

class FixedLetters final : public practice::LetterSource {
public:
    std::deque<int> next;  // letters to draw, 0 = A; draws 0 once empty
    int reseeds = 0;
    void reseed() override { ++reseeds; }
    int draw() override {
        if (next.empty()) return 0;
        const int n = next.front();
        next.pop_front();
        return n;
    }
};

class FakeMainWindow : public practice::MainWindowPort, public FakeKeyingWindow {
public:
    using FakeKeyingWindow::FakeKeyingWindow;

    QString eval;
    bool evalShown = false;
    bool cont = false;
    QString message;
    QString path = practice::kFilePathAtStartUp;
    QString viewCaption = practice::kViewFileCaption;
    QString display;
    FixedLetters letters_;

    // Scripted answers of the letter entry dialog; the prompt of each question is recorded.
    std::deque<QString> guesses;
    QStringList prompts;
    std::function<void()> whileGuessing;  // runs while the dialog is "open"
    // Scripted results of the file chooser; the caption of each use is recorded.
    std::deque<QString> chosenFiles;
    QStringList chooserCaptions;
    QStringList fileErrors;
    QStringList shownNotes;
    QStringList announced;

    QString evalCaption() const override { return eval; }
    void setEvalCaption(const QString& c) override { eval = c; }
    bool evalVisible() const override { return evalShown; }
    void setEvalVisible(bool v) override { evalShown = v; }
    void requestPause() override {
        pause = false;
        cont = true;
    }
    void withdrawPause() override {
        pause = true;
        cont = false;
    }
    void requestStop() override {
        playit = true;
        cont = false;
        pause = false;
    }
    void announce(const QString& m) override { announced << m; }
    QString messageText() const override { return message; }
    QString filePath() const override { return path; }
    void setFilePath(const QString& c) override { path = c; }
    // Shown unless the button offers to view, as on the main window.
    bool fileShown() const override { return viewCaption != practice::kViewFileCaption; }
    void setFileShown(bool shown) override { viewCaption = shown ? practice::kHideFileCaption : practice::kViewFileCaption; }
    QString text3() const override { return display; }
    void setText3(const QString& t) override { display = t; }
    void showGuessDialog(const QString& prompt) override {
        prompts << prompt;
        if (whileGuessing) whileGuessing();
        values.GuessText = guesses.empty() ? QString() : guesses.front();
        if (!guesses.empty()) guesses.pop_front();
    }
    QString chooseFile(const QString& caption) override {
        chooserCaptions << caption;
        if (chosenFiles.empty()) return {};
        QString f = chosenFiles.front();
        chosenFiles.pop_front();
        return f;
    }
    void reportFileError(const QString& message) override { fileErrors << message; }
    void showNote(const QString& message) override { shownNotes << message; }
    practice::LetterSource& letterSource() override { return letters_; }

    // The message box as the user edits it: its change handler copies it into PlayText.
    void typeMessage(const QString& text) {
        message = text;
        values.PlayText = engine::toText(text);
    }

    // KeyingWindow, resolved to the plain values of FakeKeyingWindow.
    bool stopRequested() const override { return FakeKeyingWindow::stopRequested(); }
    bool pauseRequested() const override { return FakeKeyingWindow::pauseRequested(); }
    void beginPlaying() override { FakeKeyingWindow::beginPlaying(); }
    void endPlaying() override { FakeKeyingWindow::endPlaying(); }
    QString fileStatus() const override { return FakeKeyingWindow::fileStatus(); }
    void setFileStatus(const QString& c) override { FakeKeyingWindow::setFileStatus(c); }
    bool showLettersOn() const override { return FakeKeyingWindow::showLettersOn(); }
    bool showCodeOn() const override { return FakeKeyingWindow::showCodeOn(); }
    void clearPrint() override { FakeKeyingWindow::clearPrint(); }
    void printLine(const QString& l) override { FakeKeyingWindow::printLine(l); }
    int outerHeight() const override { return FakeKeyingWindow::outerHeight(); }
    int printY() const override { return FakeKeyingWindow::printY(); }
    int lineHeight() const override { return FakeKeyingWindow::lineHeight(); }
    engine::SharedValues& shared() override { return FakeKeyingWindow::shared(); }
    platform::Clock& clock() override { return FakeKeyingWindow::clock(); }
    sound::SoundVoice& voice() override { return FakeKeyingWindow::voice(); }
    void yield() override { FakeKeyingWindow::yield(); }
    void yieldUntilEvent() override { FakeKeyingWindow::yieldUntilEvent(); }
    void yieldFor(platform::Millis timeout) override { FakeKeyingWindow::yieldFor(timeout); }
};

}  // namespace fakes
