#pragma once
#include <QString>

#include "engine/shared_values.h"
#include "platform/clock.h"
#include "sound/sound_voice.h"

namespace engine {

// What the tone player needs of the main window. The player and the play-control handlers
// share no state of their own: the requests below are button states of the window, which maps
// them onto its buttons in one place.
struct KeyingWindow {
    virtual ~KeyingWindow() = default;

    // Stop asked for, or no playback running: the player ends after the character it is on.
    virtual bool stopRequested() const = 0;
    // Pause asked for: the player waits between characters until it is withdrawn or Stop comes.
    virtual bool pauseRequested() const = 0;
    // A playback starts: neither request stands.
    virtual void beginPlaying() = 0;
    // The playback is over. This stands as a stop request to a run it was started from.
    virtual void endPlaying() = 0;

    virtual QString fileStatus() const = 0;
    virtual void setFileStatus(const QString& caption) = 0;

    // The check marks of the display menu items are the display settings themselves.
    virtual bool showLettersOn() const = 0;
    virtual bool showCodeOn() const = 0;

    // Printing on the window surface, in the window's own coordinate units (pixels).
    virtual void clearPrint() = 0;
    virtual void printLine(const QString& line) = 0;
    virtual int outerHeight() const = 0;
    virtual int printY() const = 0;       // top of the next printed line
    virtual int lineHeight() const = 0;   // height of one line in the window font

    virtual SharedValues& shared() = 0;
    virtual platform::Clock& clock() = 0;
    virtual sound::SoundVoice& voice() = 0;

    // Hands control to the event loop. The player yields after every element and while paused,
    // and watches the event loop between a note handed over early and its moment (it takes the
    // note back when a handler changed what the note was decided from); any handler may run there,
    // and this is what it may do:
    // - change the stop and pause requests (Stop, Pause, Continue), which the player tests
    //   between characters;
    // - replace PlayText (an edit of the message box, a send test): the player reads it afresh for
    //   each character and goes on from the same position;
    // - change the timing, which applies from the next element, or the tone and the display
    //   settings, which apply from the next character;
    // - start another playback (Play File, Receive): it plays to its end, and its endPlaying()
    //   is a stop request to the run it interrupted;
    // - run a modal window (About, the chooser, a dialog), which holds the playback until it
    //   closes, or end the program there and then.
    virtual void yield() = 0;
    // The same, but when nothing is pending it sleeps until the next event arrives: only an
    // event can end a pause, so the pause wait need not spin.
    virtual void yieldUntilEvent() = 0;
    // The same, but the sleep ends after `timeout` ms too (it may return sooner, once what was
    // pending is handled). The player watches this way, between a note handed over early and its
    // moment, for what would take the note back.
    virtual void yieldFor(platform::Millis timeout) = 0;
};

}  // namespace engine
