#include "engine/play_morse.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

namespace {

constexpr int kVoice = 1;
constexpr char32_t kBlank = U' ';

// The running element timeline. Each element starts where the previous wait ended, so the
// time spent in the yields between elements does not stretch the rhythm. The player runs the
// voice's lead ahead of its notes: a wait ends that much before the next note is due, and the
// note is handed over then, stamped with its own moment. So a hold-up of the player of up to
// lead + slack moves nothing; after a longer one (a pause, a modal window) the timeline restarts
// at the clock. The player yields that lead early too, and decides each character then. Between
// handing a note over and its moment it watches for what a handler may change meanwhile (Stop,
// Pause, the text, the tone or the speed for a character's first note; the speed for a later one)
// and takes the note back if anything did, as long as the voice can still take it back whole.
// The printing waits for the character's own moment, so that the display keeps in step with the
// sound.
class Timeline {
public:
    Timeline(platform::Clock& clock, platform::Millis slack, platform::Millis lead, const Timeline* outer)
        : m_clock(clock), m_slack(slack), m_lead(lead), m_outer(outer) {}

    platform::Millis begin() {
        const platform::Millis now = m_clock.now();
        if (!m_deadline) {
            // A run started in a yield of another one: that one's last tone may still be due to
            // sound, and its end is where this run's first note may begin.
            if (m_outer != nullptr && m_outer->m_soundUntil && ahead(*m_outer->m_soundUntil, now) > 0)
                return *m_outer->m_soundUntil;
            return now;
        }
        if (-ahead(*m_deadline, now) > static_cast<std::int32_t>(m_slack)) return now;
        return *m_deadline;
    }

    std::optional<platform::Millis> soundUntil() const { return m_soundUntil; }
    void takenBack(std::optional<platform::Millis> soundUntil) { m_soundUntil = soundUntil; }

    void handedOver(platform::Millis start, int counts, bool audible) {
        if (!audible) return;
        const platform::Millis end = start + static_cast<platform::Millis>(std::ceil(counts * platform::kMillisPerCount));
        if (!m_soundUntil || ahead(end, *m_soundUntil) > 0) m_soundUntil = end;
    }

    // Polls the clock without yielding until the lead before `wait` ms after `start`.
    void waitFrom(platform::Millis start, platform::Millis wait) {
        idleUntil(start + wait - m_lead);
        m_deadline = start + wait;
    }

    // Until the voice can no longer take back a note due at `moment` (`withdrawBy` before it), yields
    // and sleeps until an event comes or that time is up, and asks `changed` after each event. True
    // when something changed in time; a note handed over at its moment, or to a voice that cannot
    // take it back, is not watched.
    template <typename Changed>
    bool changedBefore(KeyingWindow& w, platform::Millis moment, platform::Millis withdrawBy, Changed changed) {
        if (withdrawBy >= m_lead) return false;
        const platform::Millis until = moment - withdrawBy;
        for (;;) {
            const std::int32_t remaining = ahead(until, m_clock.now());
            if (remaining <= 0) return false;
            w.yieldFor(static_cast<platform::Millis>(remaining));
            // A handler that ran past that time leaves the note to sound: it applies from the next one.
            if (ahead(until, m_clock.now()) <= 0) return false;
            if (changed()) return true;
        }
    }

    // Polls the clock without yielding until `moment`.
    void idleUntil(platform::Millis moment) {
        for (;;) {
            const std::int32_t remaining = ahead(moment, m_clock.now());
            if (remaining <= 0) break;
            m_clock.idle(static_cast<platform::Millis>(remaining));
        }
    }

    // The run ends where its timeline does, not a lead before: a caller that goes on to other
    // sound or to a dialog sees the same span as without a lead.
    void finish() {
        if (m_deadline) idleUntil(*m_deadline);
    }

private:
    // How far `t` lies after `now`, negative when before; the 32-bit clock wraps.
    static std::int32_t ahead(platform::Millis t, platform::Millis now) { return static_cast<std::int32_t>(t - now); }

    platform::Clock& m_clock;
    platform::Millis m_slack;
    platform::Millis m_lead;
    const Timeline* m_outer;
    std::optional<platform::Millis> m_deadline;
    std::optional<platform::Millis> m_soundUntil;  // the end of the last tone handed over
};

// The run whose yield the current one was started from, if any.
const Timeline* g_running = nullptr;

class Running {
public:
    explicit Running(const Timeline& t) : m_outer(g_running) { g_running = &t; }
    ~Running() { g_running = m_outer; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    const Timeline* m_outer;
};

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

}  // namespace

void PlayMorse(KeyingWindow& w) {
    w.beginPlaying();
    w.clearPrint();

    Timeline timeline(w.clock(), w.voice().playoutDelay(), w.voice().leadTime(), g_running);
    const Running running(timeline);
    std::size_t i = 0;
    // The test allows i to equal the length: the loop runs once more than the text has
    // characters, and that last pass plays a word space.
    while (i <= w.shared().PlayText.size() && !w.stopRequested()) {
        while (w.pauseRequested() && !w.stopRequested()) {
            if (w.fileStatus() == kPlayingTextFile) w.setFileStatus(kPaused);
            w.yieldUntilEvent();
        }
        if (w.stopRequested()) break;
        if (w.fileStatus() == kPaused) w.setFileStatus(kPlayingTextFile);
        w.yield();

        ++i;
        w.yield();

        const int frequency = w.shared().ToneFrequency;

        // PlayText is read afresh: a handler in the yields above may have replaced it.
        const auto characterAt = [&](std::size_t position) {
            const std::u32string& text = w.shared().PlayText;
            return position <= text.size() ? text[position - 1] : kBlank;
        };
        const char32_t character = characterAt(i);
        const std::string code = w.shared().codeTable.lookup(character);
        // What a handler may change in the watch before the character's moment, against what
        // it was decided from.
        const auto characterChanged = [&](const Timing& decided) {
            return w.stopRequested() || w.pauseRequested() || characterAt(i) != character ||
                   w.shared().ToneFrequency != frequency || !(w.shared().timing == decided);
        };

        // Shown at the character's moment, once its first note is handed over and past taking
        // back: nothing yields after that watch, so the line shown is the character that sounds.
        bool shown = false;
        const auto show = [&](platform::Millis moment) {
            if (shown) return;
            shown = true;
            timeline.idleUntil(moment);
            if (w.outerHeight() - w.printY() < 3 * w.lineHeight()) w.clearPrint();
            if (const QString line = lineFor(character, code, w); !line.isNull()) w.printLine(line);
        };

        int hz = frequency;
        bool takenBack = false;
        for (std::size_t j = 0; j < code.size() && !takenBack;) {
            const Timing t = w.shared().timing;  // a speed change applies from the next element
            const char element = code[j];
            int length = t.RestLength;
            int wait = t.RestWait;
            if (element == '.') {
                length = t.DotLength;
                wait = t.DotWait;
            } else if (element == '-') {
                length = t.DashLength;
                wait = t.DashWait;
            } else {
                hz = 1;  // a rest is an inaudible 1-hertz note until the next character
            }
            const auto soundBefore = timeline.soundUntil();
            w.voice().setVoiceSound(kVoice, static_cast<std::uint32_t>(hz) << 16, length);
            const platform::Millis start = timeline.begin();
            w.voice().startSound(start);
            timeline.handedOver(start, length, hz != 1);
            // The character's first note goes back for any change; a later one only for a new speed.
            const bool changed = timeline.changedBefore(w, start, w.voice().withdrawBy(), [&] {
                return shown ? !(w.shared().timing == t) : characterChanged(t);
            });
            if (changed) {
                w.voice().withdraw(start);
                timeline.takenBack(soundBefore);
                takenBack = !shown;  // the character is decided again from its start
                continue;            // or the element, at the new speed
            }
            show(start);
            timeline.waitFrom(start, static_cast<platform::Millis>(wait));
            w.yield();
            ++j;
        }
        if (takenBack) {
            --i;
            continue;
        }
        const platform::Millis gap = timeline.begin();
        show(gap);  // a character without a code: only its letter wait
        timeline.waitFrom(gap, static_cast<platform::Millis>(w.shared().timing.LetterWait));
    }
    timeline.finish();
    w.endPlaying();
}

}  // namespace engine
