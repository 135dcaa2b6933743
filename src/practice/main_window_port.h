#pragma once
#include <QString>

#include "engine/keying_window.h"
#include "practice/letter_source.h"

namespace practice {

// What the practice handlers need of the main window beyond the player's own view of it.
// The real window implements it with its controls; tests with plain values.
struct MainWindowPort : engine::KeyingWindow {
    // The self-test verdict label.
    virtual QString evalCaption() const = 0;
    virtual void setEvalCaption(const QString& caption) = 0;
    virtual bool evalVisible() const = 0;
    virtual void setEvalVisible(bool visible) = 0;

    // The play-control requests as the Pause, Continue and Stop buttons make them.
    virtual void requestPause() = 0;
    virtual void withdrawPause() = 0;
    virtual void requestStop() = 0;

    // Tells a screen reader, if one listens, of a change the user caused, without moving the focus.
    virtual void announce(const QString& message) = 0;

    // The message box's text.
    virtual QString messageText() const = 0;

    // The text file panel.
    virtual QString filePath() const = 0;
    virtual void setFilePath(const QString& caption) = 0;
    // Whether the loaded text is shown in the file display box (the View / Hide File toggle).
    virtual bool fileShown() const = 0;
    virtual void setFileShown(bool shown) = 0;
    virtual QString text3() const = 0;
    virtual void setText3(const QString& text) = 0;

    // The letter entry dialog, loaded afresh with this prompt and shown modally; on
    // confirmation it leaves the entry in shared().GuessText.
    virtual void showGuessDialog(const QString& prompt) = 0;
    // The file chooser, shown modally with this caption; returns its FullPath ("" = cancelled).
    virtual QString chooseFile(const QString& caption) = 0;
    // A chosen file that could not be read.
    virtual void reportFileError(const QString& message) = 0;
    // A note beside the window that blocks nothing and takes no focus.
    virtual void showNote(const QString& message) = 0;

    virtual LetterSource& letterSource() = 0;
};

}  // namespace practice
