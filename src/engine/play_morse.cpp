#include "engine/play_morse.h"

#include <optional>
#include <string>

namespace engine {

namespace {

constexpr int kVoice = 1;
constexpr char32_t kBlank = U' ';

// The running element timeline. Each element starts where the previous wait ended, so the
// time spent in the yields between elements does not stretch the rhythm. When the player was
// held up for longer than the voice can absorb (a pause, a modal window), it restarts at the clock.
class Timeline {
public:
    Timeline(platform::Clock& clock, platform::Millis slack) : m_clock(clock), m_slack(slack) {}

    platform::Millis begin() {
        const platform::Millis now = m_clock.now();
        if (!m_deadline || platform::elapsedSince(*m_deadline, now) > m_slack) return now;
        return *m_deadline;
    }

    // Polls the clock without yielding until `wait` ms have passed since `start`.
    void waitFrom(platform::Millis start, platform::Millis wait) {
        for (;;) {
            const platform::Millis elapsed = platform::elapsedSince(start, m_clock.now());
            if (elapsed >= wait) break;
            m_clock.idle(wait - elapsed);
        }
        m_deadline = start + wait;
    }

private:
    platform::Clock& m_clock;
    platform::Millis m_slack;
    std::optional<platform::Millis> m_deadline;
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
    w.setPlayitEnabled(false);
    w.setPauseMessageEnabled(true);
    w.clearPrint();

    Timeline timeline(w.clock(), w.voice().playoutDelay());
    std::size_t i = 0;
    // The test allows i to equal the length: the loop runs once more than the text has
    // characters, and that last pass plays a word space.
    while (i <= w.shared().PlayText.size() && !w.playitEnabled()) {
        while (!w.pauseMessageEnabled() && !w.playitEnabled()) {
            if (w.fileStatus() == kPlayingTextFile) w.setFileStatus(kPaused);
            w.yieldUntilEvent();
        }
        if (w.playitEnabled()) break;
        if (w.fileStatus() == kPaused) w.setFileStatus(kPlayingTextFile);
        w.yield();

        ++i;
        w.yield();

        int frequency = w.shared().ToneFrequency;
        if (w.outerHeight() - w.printY() < 3 * w.lineHeight()) w.clearPrint();

        // PlayText is read afresh: a handler in the yields above may have replaced it.
        const std::u32string& text = w.shared().PlayText;
        const char32_t character = i <= text.size() ? text[i - 1] : kBlank;
        const std::string code = w.shared().codeTable.lookup(character);

        const QString line = lineFor(character, code, w);
        if (!line.isNull()) w.printLine(line);

        for (const char element : code) {
            const Timing& t = w.shared().timing;  // a speed change applies from the next element
            int length = t.RestLength;
            int wait = t.RestWait;
            if (element == '.') {
                length = t.DotLength;
                wait = t.DotWait;
            } else if (element == '-') {
                length = t.DashLength;
                wait = t.DashWait;
            } else {
                frequency = 1;  // a rest is an inaudible 1-hertz note until the next character
            }
            w.voice().setVoiceSound(kVoice, static_cast<std::uint32_t>(frequency) << 16, length);
            const platform::Millis start = timeline.begin();
            w.voice().startSound(start);
            timeline.waitFrom(start, static_cast<platform::Millis>(wait));
            w.yield();
        }
        timeline.waitFrom(timeline.begin(), static_cast<platform::Millis>(w.shared().timing.LetterWait));
    }
    w.setPlayitEnabled(true);
}

}  // namespace engine
