// Plays one passage through the real tone player, the real clock and the program's voice (the
// server-protocol voice, or the PortAudio one with DITTLEY_VOICE=portaudio), in a headless window
// whose yield pumps the Qt event loop, and writes the player's element timeline and what the run
// cost: the benchmark's stand-in for the program.
//   dittley_sound_driver <out.txt> <text> <dot length u> <hz> [repaint ms per yield]
// <out.txt>.playing appears the moment the passage starts, for a tool that stalls this process.
// DITTLEY_BENCH_CYCLE_POINT=k/n makes the call at the k-th of n points of the server's cycle, counted
// from the recorder's chunk in DITTLEY_BENCH_CYCLE_ORIGIN (cycle_phase.h).
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "engine/play_morse.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "sound/portaudio_voice.h"
#include "sound/pulse_voice.h"
#include "cycle_phase.h"
#include "recording_voice.h"
#include "support/fake_keying_window.h"
#include "support/steady_now.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class HeadlessWindow : public fakes::FakeKeyingWindow {
public:
    HeadlessWindow(const QString& text, sound::SoundVoice& voice, double repaintMs)
        : FakeKeyingWindow(text), recorder(voice), m_repaint(repaintMs / 1000.0) {}
    platform::SteadyClock steady;
    bench::RecordingVoice recorder;
    double longestBetweenYields = 0;

    platform::Clock& clock() override { return steady; }
    sound::SoundVoice& voice() override { return recorder; }
    void yield() override {
        const double now = steadyNow();
        if (m_last > 0) longestBetweenYields = std::max(longestBetweenYields, now - m_last);
        platform::pumpEvents();
        // A repaint that takes a while, as a busy window's would.
        if (m_repaint > 0)
            while (steadyNow() - now < m_repaint) {}
        m_last = steadyNow();
        FakeKeyingWindow::yield();
    }

private:
    double m_repaint;
    double m_last = 0;
};

}  // namespace

template <typename Voice>
int play(int argc, char** argv) {
    Voice voice;
    voice.open();
    const bool ready = voice.waitUntilReady(std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program's user is never quicker
    // DITTLEY_BENCH_IDLE_S: the voice stays open and idle that much longer first, as between a
    // program's start and its user's first Play.
    if (const char* idle = std::getenv("DITTLEY_BENCH_IDLE_S"); idle != nullptr)
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(idle)));

    HeadlessWindow w(QString::fromUtf8(argv[2]), voice, argc > 5 ? std::atof(argv[5]) : 0.0);
    w.values.timing = engine::Timing::fromDotLength(static_cast<std::int16_t>(std::atoi(argv[3])));
    w.values.ToneFrequency = std::atoi(argv[4]);
    w.code = false;
    w.letters = false;

    bench::waitForCyclePoint(std::getenv("DITTLEY_BENCH_CYCLE_POINT"),
                             bench::cycleOrigin(std::getenv("DITTLEY_BENCH_CYCLE_ORIGIN")));
    const std::string playing = std::string(argv[1]) + ".playing";
    if (FILE* f = std::fopen(playing.c_str(), "w")) std::fclose(f);
    const double cpu0 = cpuSeconds();
    const double call = steadyNow();
    engine::PlayMorse(w);
    const double end = steadyNow();
    const double cpu = cpuSeconds() - cpu0;
    const auto stats = voice.stats();
    const double delay = voice.totalDelayMs();
    const auto slack = voice.playoutDelay();
    const double closing = steadyNow();
    voice.close();
    const double closeMs = (steadyNow() - closing) * 1000;

    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "ready %d\ncall %.6f\nend %.6f\ncpu %.6f\ndelay_ms %.4f\nslack_ms %u\n", ready ? 1 : 0, call, end,
                 cpu, delay, slack);
    std::fprintf(out, "late %llu\ndropped %llu\nunderflows %llu\nresyncs %d\nlatency_ms %.3f\nlongest_gap %.6f\n",
                 static_cast<unsigned long long>(stats.late), static_cast<unsigned long long>(stats.dropped),
                 static_cast<unsigned long long>(stats.underflows), stats.resyncs, stats.outputLatencyMs,
                 w.longestBetweenYields);
    std::fprintf(out, "realtime %d\n", stats.realtime ? 1 : 0);
    std::fprintf(out, "close_ms %.3f\nrepaint_ms %s\nrewrites %llu\nshifts %llu\n", closeMs, argc > 5 ? argv[5] : "0",
                 static_cast<unsigned long long>(stats.rewrites), static_cast<unsigned long long>(stats.shifts));
    // What was asked for, so the recording can also be held against the ideal rhythm of the text.
    std::fprintf(out, "dot %s\ntext %s\n", argv[3], argv[2]);
    for (const auto& n : w.recorder.notes) std::fprintf(out, "note %u %.3f %d %.6f\n", n.at, n.hz, n.counts, n.calledAt);
    std::fclose(out);
    return 0;
}

// The program's voice with a sound server running is the server's own protocol; the
// PortAudio voice, its fallback without a server, is measured with DITTLEY_VOICE=portaudio.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <out.txt> <text> <dot length> <hz> [repaint ms]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const char* which = std::getenv("DITTLEY_VOICE");
    if (which != nullptr && std::string_view(which) == "portaudio") return play<sound::PortAudioVoice>(argc, argv);
    return play<sound::PulseVoice>(argc, argv);
}
