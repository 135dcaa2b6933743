#pragma once
// Checks every voice on a real sound path meets: run through with_pulse.sh, listening to the
// private server's monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <thread>

#include "analysis.h"
#include "monitor_recording.h"
#include "sound/voice_parts.h"
#include "real_keying_window.h"
#include "support/server_takes.h"

namespace voice_checks {

constexpr double kRate = 48000;
constexpr double kEdgeMs = 2.95;  // 10-90 % of the 5 ms raised-cosine edge
constexpr double kLengthToleranceMs = 0.1;

struct Heard {
    std::vector<bench::Tone> tones;
    bench::FrequencyFit frequency;
};

inline Heard listen(const std::vector<float>& samples) {
    const auto z = bench::analyticSignal(samples);
    const auto env = bench::magnitude(z);
    Heard h;
    if (std::all_of(env.begin(), env.end(), [](double v) { return v < 1e-4; })) return h;  // nothing heard
    h.tones = bench::findTones(env, bench::plateauLevel(env));
    h.frequency = bench::fitFrequency(z, h.tones, kRate);
    return h;
}

struct Take {
    Heard heard;
    std::vector<bench::StampedNote> notes;
    sound::VoiceStats stats;
};

// Plays `text` as the program does: the voice was opened at load, well before the first play.
// The server and the recorder run at real-time priority, as on a desktop: an underflow of the
// stream or a note placed late is the voice's own fault. (The checks below take a take again
// only when PipeWire's graph itself missed a cycle during it: see server_takes.h.)
template <typename Voice>
Take playAndRecord(const QString& text, double seconds) {
    Voice voice;
    voice.open();
    EXPECT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
    MonitorRecording recording;
    EXPECT_TRUE(recording.start(seconds));
    RealKeyingWindow w(text, voice);
    engine::PlayMorse(w);
    const auto samples = recording.finish();
    Take take{listen(samples), w.recorder.notes, voice.stats()};
    voice.close();
    EXPECT_EQ(take.stats.dropped, 0u);
    EXPECT_EQ(take.stats.underflows, 0u);
    EXPECT_EQ(take.stats.late, 0u);
    return take;
}

template <typename Voice>
void expectOneRightE() {
    server_takes::takeAgainWhenTheServerMissed({}, [] {
        const auto take = playAndRecord<Voice>("E", 2.0);
        ASSERT_EQ(take.heard.tones.size(), 1u);
        EXPECT_NEAR((take.heard.tones[0].off - take.heard.tones[0].on) / kRate * 1000, 39.0, 0.5);
        EXPECT_NEAR(take.heard.frequency.hz, 667, 0.5);
    });
}

template <typename Voice>
Take expectPassageDecodesBack() {
    Take take;
    server_takes::takeAgainWhenTheServerMissed({}, [&] {
        const QString text = "CQ DE TEST";
        take = playAndRecord<Voice>(text, 8.0);
        EXPECT_EQ(bench::decode(take.heard.tones), text.toStdString());
        EXPECT_NEAR(take.heard.frequency.hz, 667, 0.5);

        std::vector<bench::StampedNote> tones;
        for (const auto& n : take.notes)
            if (n.hz != 1) tones.push_back(n);
        EXPECT_EQ(take.heard.tones.size(), tones.size());
        // Element lengths at half amplitude, and every edge the shaped one: a tone whose start
        // went into sound the server had already taken starts as a step, short. (The onsets are
        // not held to the timeline here: a starved server shifts everything after a gap without
        // any tone being touched; the benchmark measures the rhythm on a quiet machine.)
        double worstLengthMs = 0, riseLo = 1e9, riseHi = 0, fallLo = 1e9, fallHi = 0;
        for (std::size_t k = 0; k < std::min(tones.size(), take.heard.tones.size()); ++k) {
            const auto& heard = take.heard.tones[k];
            const double lengthMs = (heard.off - heard.on) / kRate * 1000;
            worstLengthMs = std::max(worstLengthMs, std::abs(lengthMs - tones[k].counts * 3.0));
            riseLo = std::min(riseLo, heard.rise / kRate * 1000), riseHi = std::max(riseHi, heard.rise / kRate * 1000);
            fallLo = std::min(fallLo, heard.fall / kRate * 1000), fallHi = std::max(fallHi, heard.fall / kRate * 1000);
            EXPECT_NEAR(lengthMs, tones[k].counts * 3.0, kLengthToleranceMs) << "tone " << k;
            EXPECT_NEAR(heard.rise / kRate * 1000, kEdgeMs, 0.5) << "rise of tone " << k;
            EXPECT_NEAR(heard.fall / kRate * 1000, kEdgeMs, 0.5) << "fall of tone " << k;
        }
        std::cout << "tones " << take.heard.tones.size() << ", worst length error " << worstLengthMs << " ms, rise "
                  << riseLo << ".." << riseHi << " ms, fall " << fallLo << ".." << fallHi << " ms\n";
    });
    return take;
}

// The program stalls just before the note that ends a word space, the last moment a stall can hit
// it, for all but 15 ms of the time until that note is due: it still comes a little early and
// keeps its place against the note before the space (a voice that took it for a play's first
// tone, handed over at its moment, moved it sooner).
template <typename Voice>
void expectAStallBeforeANoteAfterAWordSpaceMovesNothing() {
    server_takes::takeAgainWhenTheServerMissed({}, [] {
        Voice voice;
        voice.open();
        ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
        MonitorRecording recording;
        ASSERT_TRUE(recording.start(3.0));
        RealKeyingWindow w("E E", voice);
        // Yields after the blank's rest is handed over: the one after the rest, then the two at
        // the next character's start, the last ones before its note. They come a lead before the
        // rest's letter wait (the note goes over at once after them, watched through that wait).
        ASSERT_LT(voice.withdrawBy(), voice.leadTime());
        const auto stall = std::chrono::milliseconds(voice.leadTime() + w.values.timing.LetterWait - 15);
        int afterRest = 0;
        w.everyYield([&] {
            if (w.recorder.notes.size() == 2 && ++afterRest == 3) std::this_thread::sleep_for(stall);
        });
        engine::PlayMorse(w);
        const Heard heard = listen(recording.finish());
        voice.close();
        ASSERT_EQ(afterRest, 3);
        std::vector<bench::StampedNote> tones;
        for (const auto& n : w.recorder.notes)
            if (n.hz != 1) tones.push_back(n);
        ASSERT_EQ(tones.size(), 2u);
        ASSERT_EQ(heard.tones.size(), 2u);
        // The stall left the note less early than half the player's usual 50 ms, yet early.
        const double earlyMs = (sound::voice_parts::stampSeconds(tones[1].at, tones[1].calledAt) - tones[1].calledAt) * 1000;
        EXPECT_GT(earlyMs, 5.0);
        EXPECT_LT(earlyMs, 25.0);
        const double heardMs = (heard.tones[1].on - heard.tones[0].on) / kRate * 1000;
        EXPECT_NEAR(heardMs, static_cast<double>(tones[1].at - tones[0].at), 0.1);
    });
}

// Notes the player takes back, in the watch before a character's moment, leave no trace: an edit
// that turns the second E into a T, and a Stop before the fourth character. What is heard is what
// was printed, every tone whole, and the T keeps the E's place in the rhythm.
template <typename Voice>
void expectNotesTakenBackLeaveNoTrace() {
    server_takes::takeAgainWhenTheServerMissed({}, [] {
        Voice voice;
        voice.open();
        ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
        ASSERT_LT(voice.withdrawBy(), voice.leadTime());
        MonitorRecording recording;
        ASSERT_TRUE(recording.start(3.0));
        RealKeyingWindow w("EEEEEE", voice);
        w.code = false;
        // Watches: the second E's dot (1), the T's dash that replaced it (2), the I's dots (3, 4),
        // the fourth character's first note (5).
        w.atWatch(1, [&] { w.values.PlayText = U"ETIEEE"; });
        w.atWatch(5, [&] { w.pressStop(); });
        engine::PlayMorse(w);
        const Heard heard = listen(recording.finish());
        const sound::VoiceStats stats = voice.stats();
        voice.close();

        EXPECT_EQ(w.printed, (QStringList{"E", "T", "I"}));
        ASSERT_EQ(w.recorder.withdrawals.size(), 2u);
        for (const auto& wd : w.recorder.withdrawals) {
            const double earlyMs = (sound::voice_parts::stampSeconds(wd.from, wd.calledAt) - wd.calledAt) * 1000;
            EXPECT_GE(earlyMs, voice.withdrawBy() - 1.0);  // the clock counts whole milliseconds
        }
        EXPECT_EQ(stats.withdrawn, 2u);
        EXPECT_EQ(stats.keptBack, 0u);
        EXPECT_EQ(stats.late, 0u);
        EXPECT_EQ(stats.underflows, 0u);
        const auto& kept = w.recorder.kept;
        ASSERT_EQ(kept.size(), 4u);
        EXPECT_EQ(bench::decode(heard.tones), "ETI");
        ASSERT_EQ(heard.tones.size(), kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const auto& tone = heard.tones[k];
            EXPECT_NEAR((tone.off - tone.on) / kRate * 1000, kept[k].counts * 3.0, kLengthToleranceMs) << "tone " << k;
            EXPECT_NEAR(tone.rise / kRate * 1000, kEdgeMs, 0.5) << "rise of tone " << k;
            EXPECT_NEAR(tone.fall / kRate * 1000, kEdgeMs, 0.5) << "fall of tone " << k;
            const double heardMs = (tone.on - heard.tones[0].on) / kRate * 1000;
            EXPECT_NEAR(heardMs, static_cast<double>(kept[k].at - kept[0].at), 0.1) << "onset of tone " << k;
        }
    });
}

// The sound server goes away in the middle of a playback: the player keeps its time and its
// yields, and closing the voice afterwards is quick.
template <typename Voice>
void expectServerLossLeavesPlayerOnTime() {
    const char* pid = std::getenv("DITTLEY_PULSE_PID");
    ASSERT_NE(pid, nullptr) << "run through with_pulse.sh";
    Voice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));

    RealKeyingWindow w("EEEEEEEEEE", voice);  // 10 x (78 + 117) ms, then the word space 273 + 117
    double lastYield = 0, longestBetweenYields = 0;
    bool killed = false;
    w.everyYield([&] {
        const double now = steadyNow();
        if (lastYield > 0) longestBetweenYields = std::max(longestBetweenYields, now - lastYield);
        lastYield = now;
        if (w.yields == 9) killed = ::kill(std::atoi(pid), SIGKILL) == 0;  // after the third E's dot
    });
    const double start = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - start;
    voice.close();
    const double closed = steadyNow() - start - played;

    EXPECT_TRUE(killed);
    EXPECT_EQ(w.recorder.notes.size(), 11u);
    EXPECT_GE(played, 2.340 - 0.001);  // the clock counts whole milliseconds
    EXPECT_LT(played, 2.340 + 0.15);
    EXPECT_LT(longestBetweenYields, 0.390 + 0.1);  // the longest stretch without a yield: rest + letter wait
    EXPECT_LT(closed, 1.2);
}

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline int serverPid() {
    const char* file = std::getenv("DITTLEY_PULSE_PID_FILE");
    int pid = 0;
    if (file != nullptr) std::ifstream(file) >> pid;
    return pid;
}

// A server for the next test, after one that left none.
inline void ensureServer() {
    const int pid = serverPid();
    if (pid > 0 && ::kill(pid, 0) == 0) return;
    const char* restart = std::getenv("DITTLEY_SOUND_RESTART");
    ASSERT_NE(restart, nullptr) << "run through with_pulse.sh or with_pipewire.sh";
    ASSERT_EQ(std::system(restart), 0);
}

// The server is killed and started again at the same socket in the middle of a playback (as an
// update or a user's restart of it does): the playback keeps its time, and a note that starts
// 2.5 s after the server is back is heard, without the voice being opened again (the voice
// looks once a second, and a new stream's position takes some 1.3 s to settle).
template <typename Voice>
void expectServerRestartIsHeardAgain() {
    const char* restart = std::getenv("DITTLEY_SOUND_RESTART");
    ASSERT_NE(restart, nullptr) << "run through with_pulse.sh or with_pipewire.sh";
    ensureServer();
    Voice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));

    RealKeyingWindow w("EEEEEEEEEE", voice);  // 2.340 s at 20 wpm
    std::thread restarter;
    std::atomic<double> back{0};
    std::atomic<int> restarted{-1};
    w.everyYield([&] {
        if (w.yields == 9)
            restarter = std::thread([&] {
                restarted = std::system(restart);
                back = steadyNow();
            });
    });
    const double start = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - start;
    restarter.join();
    ASSERT_EQ(restarted.load(), 0);
    EXPECT_GE(played, 2.340 - 0.001);
    EXPECT_LT(played, 2.340 + 0.15);

    // A server that is back is heard from the next note that starts 2 s later.
    const double wait = back.load() + 2.0 - steadyNow();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    EXPECT_TRUE(voice.ready());
    MonitorRecording recording;
    ASSERT_TRUE(recording.start(2.0));
    RealKeyingWindow again("E", voice);
    engine::PlayMorse(again);
    const auto heard = listen(recording.finish());
    voice.close();
    ASSERT_EQ(heard.tones.size(), 1u);
    EXPECT_NEAR((heard.tones[0].off - heard.tones[0].on) / kRate * 1000, 39.0, 0.5);
    EXPECT_NEAR(heard.tones[0].rise / kRate * 1000, kEdgeMs, 0.5);
}

}  // namespace voice_checks
