#include "engine/play_morse.h"

#include <cstdint>
#include <string>

#include "engine/timeline.h"

namespace engine {

namespace {

constexpr int kRestHertz = 1;  // a rest is sounded as an inaudible 1-hertz note
constexpr char32_t kBlank = U' ';

// Past the end of the text stands a blank: the closing word space.
char32_t characterAt(const std::u32string& text, std::size_t position) {
    return position < text.size() ? text[position] : kBlank;
}

// A character as it was decided at its start: what it is and the tone it starts with.
struct Decided {
    std::size_t position;
    char32_t character;
    std::string code;
    int frequency;
};

Decided decide(KeyingWindow& w, std::size_t position) {
    // PlayText is read afresh: a handler in the yields before may have replaced it.
    const char32_t character = characterAt(w.shared().PlayText, position);
    return {position, character, w.shared().codeTable.lookup(character), w.shared().ToneFrequency};
}

// What a handler may change in the watch before the character's moment, against what it was
// decided from.
bool changedSince(KeyingWindow& w, const Decided& d, const Timing& decidedTiming) {
    return w.stopRequested() || w.pauseRequested() || characterAt(w.shared().PlayText, d.position) != d.character ||
           w.shared().ToneFrequency != d.frequency || w.shared().timing != decidedTiming;
}

QString lineFor(char32_t character, const std::string& code, const KeyingWindow& w) {
    if (character == kBlank) return QStringLiteral(" ");
    const QString letter = QString::fromUcs4(&character, 1);
    const QString dots = QString::fromLatin1(code);
    const bool letters = w.showLettersOn();
    const bool codes = w.showCodeOn();
    if (letters && codes) return letter + QStringLiteral(" = ") + dots;
    if (letters) return letter;
    if (codes) return dots;
    return {};
}

// A watch that ends this close to its character's moment shows the line at once, which spares
// the player a wake-up of its own for it: less than a frame of a 60 Hz display early.
constexpr platform::Millis kShowEarlyMs = 16;

// Shown at the character's moment (or within kShowEarlyMs of it), once its first note is handed
// over and past taking back: nothing yields after that watch, so the line shown is the character
// that sounds.
void show(KeyingWindow& w, Timeline& timeline, const Decided& d, platform::Millis moment) {
    if (static_cast<std::int32_t>(moment - w.clock().now()) > static_cast<std::int32_t>(kShowEarlyMs))
        timeline.idleUntil(moment);
    if (w.outerHeight() - w.printY() < 3 * w.lineHeight()) w.clearPrint();
    if (const QString line = lineFor(d.character, d.code, w); !line.isNull()) w.printLine(line);
}

// A voice that can take a note back gets each one as soon as the one before it is final; its
// watch then runs through the sound or the letter wait before it, and the player sleeps only
// once an element. Only while the note would be watched: the run keeps the lead it started with.
bool handsOnAtOnce(KeyingWindow& w, const Timeline& timeline) { return timeline.watches(w.voice().withdrawBy()); }

enum class Outcome {
    Played,     // sounded and shown to its end, letter wait included
    TakenBack,  // its first note went back for a change in the watch: it is decided again
};

Outcome playCharacter(KeyingWindow& w, Timeline& timeline, std::size_t position) {
    const Decided d = decide(w, position);
    bool shown = false;
    int hz = d.frequency;
    for (std::size_t j = 0; j < d.code.size();) {
        const Timing t = w.shared().timing;  // a speed change applies from the next element
        const Element element = elementOf(d.code[j], t);
        if (element.rest) hz = kRestHertz;  // until the next character
        const auto soundBefore = timeline.soundUntil();
        w.voice().setVoiceSound(sound::kPlayerVoice, static_cast<std::uint32_t>(hz) << 16, element.length);
        const platform::Millis start = timeline.begin();
        w.voice().startSound(start);
        timeline.handedOver(start, element.length, hz != kRestHertz);
        // The character's first note goes back for any change; a later one only for a new speed.
        const Timeline::Watch watch = timeline.changedBefore(w, start, w.voice().withdrawBy(), [&] {
            return shown ? w.shared().timing != t : changedSince(w, d, t);
        });
        if (watch != Timeline::Watch::Kept) {
            if (watch == Timeline::Watch::Changed) w.voice().withdraw(start);
            timeline.takenBack(soundBefore);
            if (!shown) return Outcome::TakenBack;
            continue;  // the element again, at the new speed or after the playback that came first
        }
        if (!shown) show(w, timeline, d, start);
        shown = true;
        const auto wait = static_cast<platform::Millis>(element.wait);
        // After the last element the yield comes a lead before the letter wait, as without handing
        // on: a new speed handled there still sets that wait.
        if (j + 1 < d.code.size() && handsOnAtOnce(w, timeline)) timeline.nextAt(start, wait);
        else timeline.waitFrom(start, wait);
        w.yield();
        ++j;
    }
    const platform::Millis gap = timeline.begin();
    if (!shown) show(w, timeline, d, gap);  // a character without a code: only its letter wait
    const auto letterWait = static_cast<platform::Millis>(w.shared().timing.LetterWait);
    if (handsOnAtOnce(w, timeline)) timeline.nextAt(gap, letterWait);
    else timeline.waitFrom(gap, letterWait);
    return Outcome::Played;
}

}  // namespace

void PlayMorse(KeyingWindow& w) {
    w.beginPlaying();
    w.clearPrint();

    Timeline timeline(w.clock(), w.voice().playoutDelay(), w.voice().leadTime());
    timeline.takeBackOuterNote(w);
    std::size_t position = 0;
    // The test allows the position to equal the length: the loop runs once more than the text
    // has characters, and that last pass plays a word space.
    while (position <= w.shared().PlayText.size() && !w.stopRequested()) {
        // A pause begins once the letter wait has run, however early the character was decided.
        if (w.pauseRequested()) timeline.untilLead();
        while (w.pauseRequested() && !w.stopRequested()) {
            if (w.fileStatus() == kPlayingTextFile) w.setFileStatus(kPaused);
            w.yieldUntilEvent();
        }
        if (w.stopRequested()) break;
        if (w.fileStatus() == kPaused) w.setFileStatus(kPlayingTextFile);
        // Two yields before each character: an event that a handler in the first one posts (a
        // queued click, a repaint) is handled in the second, before the character is decided.
        w.yield();
        w.yield();
        if (playCharacter(w, timeline, position) == Outcome::Played) ++position;
    }
    timeline.finish();
    w.endPlaying();
}

}  // namespace engine
