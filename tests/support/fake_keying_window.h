#pragma once
// A main window for the tone player made of plain values; its event pump runs scripted actions
// at chosen yields ("press Stop at the 3rd yield").
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "engine/keying_window.h"
#include "support/fakes.h"

namespace fakes {

class FakeKeyingWindow : public engine::KeyingWindow {
public:
    explicit FakeKeyingWindow(const QString& text = {}) {
        values.PlayText = engine::toText(text);
        values.codeTable.build();
        fakeVoice.clock = &fakeClock;
    }

    engine::SharedValues values;
    FakeClock fakeClock;
    FakeVoice fakeVoice;

    // The buttons behind the requests, as the main window has them: a stop stands while Playit
    // is enabled, a pause while PauseMessage is disabled.
    bool playit = true;
    bool pause = false;
    QString status = QStringLiteral("No file loaded to play");
    bool letters = true;
    bool code = true;
    QStringList printed;  // lines since the last clear
    std::vector<platform::Millis> printedAt;  // the clock's reading at each line, clears or not
    int clears = 0;
    int outer = 10000;
    int lineH = 20;
    int yields = 0;       // both kinds, counted together: the scripted actions fire at either
    int eventWaits = 0;   // of them, the yields that sleep until an event

    int watches = 0;      // the yields with a time limit, counted apart: the player's watches
    void atYield(int n, std::function<void()> action) { m_actions[n] = std::move(action); }
    // Run at the player's n-th watch. A watch without an action sleeps out its time; one with an
    // action returns when the action is done, as a real one does when an event comes.
    void atWatch(int n, std::function<void()> action) { m_watchActions[n] = std::move(action); }
    void everyYield(std::function<void()> action) { m_every = std::move(action); }

    bool stopRequested() const override { return playit; }
    bool pauseRequested() const override { return !pause; }
    void beginPlaying() override {
        playit = false;
        pause = true;
    }
    void endPlaying() override { playit = true; }
    QString fileStatus() const override { return status; }
    void setFileStatus(const QString& c) override { status = c; }
    bool showLettersOn() const override { return letters; }
    bool showCodeOn() const override { return code; }
    void clearPrint() override {
        printed.clear();
        ++clears;
    }
    void printLine(const QString& line) override {
        printed << line;
        printedAt.push_back(fakeClock.t);
    }
    int outerHeight() const override { return outer; }
    int printY() const override { return static_cast<int>(printed.size()) * lineH; }
    int lineHeight() const override { return lineH; }
    engine::SharedValues& shared() override { return values; }
    platform::Clock& clock() override { return fakeClock; }
    sound::SoundVoice& voice() override { return fakeVoice; }
    void yield() override {
        ++yields;
        if (auto it = m_actions.find(yields); it != m_actions.end()) {
            auto action = std::move(it->second);
            m_actions.erase(it);
            action();
        }
        if (m_every) m_every();
    }
    void yieldUntilEvent() override {
        ++eventWaits;
        yield();
    }
    void yieldFor(platform::Millis timeout) override {
        ++watches;
        if (auto it = m_watchActions.find(watches); it != m_watchActions.end()) {
            auto action = std::move(it->second);
            m_watchActions.erase(it);
            action();
            return;
        }
        clock().idle(timeout);
    }

    // The play-control signals as the Stop, Pause and Continue buttons set them.
    void pressStop() { playit = true; pause = false; }
    void pressPause() { pause = false; }
    void pressContinue() { pause = true; }

private:
    std::map<int, std::function<void()>> m_actions;
    std::map<int, std::function<void()>> m_watchActions;
    std::function<void()> m_every;
};

}  // namespace fakes
