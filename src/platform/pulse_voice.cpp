#include "platform/pulse_voice.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/dac_timeline.h"
#include "platform/quantum_reads.h"
#include "platform/queue_planner.h"
#include "platform/realtime.h"
#include "platform/tone_synth.h"
#include "platform/voice_parts.h"

namespace platform {

namespace {

using namespace voice_parts;

// Queued ahead of what the server plays: a stall of this program shorter than this goes unheard.
// On a busy virtual machine a thread loses its processor for up to ~80 ms now and then.
constexpr double kAheadMs = 150.0;
// Between passages (a second after the last note) the queue is kept this deep in silence
// instead, and topped up once a second: the voice's thread then wakes a few times a second, and
// a new note still rewrites the queue from its rise on.
constexpr double kIdleAheadMs = 1500.0;
constexpr double kIdleRefillMs = 1000.0;
constexpr double kIdleAfterSeconds = 1.0;
// The server keeps this much of its own ahead of its output; the stream's buffer beyond that is
// ours to rewrite.
constexpr double kServerAheadMs = 5.0;
// The server sends a request each time it has played this much, however much is queued, and
// each wakes the audio thread. The voice keeps its queue full itself, so the requests only need
// to come now and then.
constexpr double kRequestMs = 1000.0;
// While notes are due the voice wakes itself this often and tops the queue up, so that it never
// holds less than kAheadMs - kRefillMs against a stall. Each wake-up costs more than the samples
// it renders, so it comes no more often than that needs.
constexpr double kRefillMs = 75.0;
// Rendered and remembered in blocks: a new note rewrites from the block its rise starts in.
constexpr std::size_t kBlockFrames = 240;  // 5 ms
constexpr auto kBlock = static_cast<std::int64_t>(kBlockFrames);
constexpr std::size_t kCheckpoints = 512;  // 2.56 s, more than is ever queued
// Between the moment the server's read index is known and the server taking a rewritten sample:
// the write's way to the server, and how far a report's timestamp is off.
constexpr double kWriteMarginMs = 4.0;
// From the player's call to this thread waking up and taking the note.
constexpr double kWakeMarginMs = 2.0;
// This thread's real-time priority where the system grants one: above all ordinary work, below
// the sound server's own threads (PulseAudio's default is 5, PipeWire's higher).
constexpr int kAudioThreadPriority = 4;
// How late the player may hand over a note and still have it sound on time. The player hands
// notes over its lead early, so this is only what a note handed at its own moment needs beyond
// the wake-up: one after the player started its timeline over while earlier tones still sound.
// A play's first tone does not wait for it (see place()); one later than that moves the passage,
// not its rhythm.
constexpr double kSlackMs = 3.0;
// PipeWire runs its graph at up to 2048 frames a cycle (43 ms); a report running further past
// the played position is a glitch of the moment, not the server's way of reading.
constexpr double kMaxServerStepMs = 60.0;
// The server's read index is asked for on a clock of our own, at periods that beat against any
// quantum, so that its reports fall at every point of the server's cycle: often while the
// stream starts, then now and then while notes play, seldom between passages (see QuantumReads).
constexpr auto kReportStartingUsec = static_cast<pa_usec_t>(QuantumReads::kStartingUsec);
constexpr auto kReportRunningUsec = static_cast<pa_usec_t>(QuantumReads::kRunningUsec);
constexpr auto kReportIdleUsec = static_cast<pa_usec_t>(QuantumReads::kIdleUsec);
// What the server reports in the stream's first moments is not learnt from (see startingUp()),
// and the voice is ready only once the library's smoothing of the position has settled.
constexpr double kStartUpSeconds = 0.15;
// The library's smoothed position wanders by some 20 ms now and then on a server that reads a
// quantum of up to 43 ms at a time, without the output moving: a resync there would shift the
// rest of a passage. An output that really stops for longer still starts the mapping over.
constexpr double kResyncSeconds = 0.06;
constexpr double kSettleSeconds = 1.2;
// Reports of the read index against a settled mapping that its lead over the mapping is taken
// from: at the starting pace these fall at every point of a quantum of up to 2048 frames, and
// while playing they span four seconds.
constexpr int kLeadReports = 40;
// A server that was lost is looked for again this often, in the background: a server that
// never comes back costs one failed connect a second.
constexpr pa_usec_t kReconnectUsec = 1'000'000;
constexpr pa_usec_t kSocketSettleUsec = 50'000;

}  // namespace

struct PulseVoice::Engine : EngineCore {
    // Absent: no server was reached yet; Lost: a server that ran went away. Either is looked for
    // until one is there. Failed: the voice could not start at all.
    enum class State { Connecting, Running, Absent, Lost, Failed };

    std::atomic<State> state{State::Connecting};
    std::atomic<bool> ran{false};
    std::atomic<int> tries{0};  // connects attempted, the first included

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_io_event* kickEvent = nullptr;
    pa_time_event* reportEvent = nullptr;
    pa_time_event* reconnectEvent = nullptr;
    bool reconnectArmed = false;
    pa_time_event* topUpEvent = nullptr;
    bool toppingUp = false;
    bool reportsIdle = false;     // the report timer runs at its idle period
    QueuePlanner planner{plannerSettings()};
    static QueuePlanner::Settings plannerSettings() {
        QueuePlanner::Settings s;
        s.sampleRate = kSampleRate;
        s.halfRampSamples = ToneSynth(kSampleRate).rampSamples() / 2;
        s.holdSamples = DacTimeline::kHoldSeconds * kSampleRate;
        s.earlySeconds = kLeadMs / 2000.0;
        s.atItsMomentSeconds = kWakeMarginMs / 1000.0;
        return s;
    }
    // Between passages: no note has sounded for a while. The gaps between the words of a
    // passage are not, so that a passage is kept as it is played from its first note on.
    bool between(double played) const { return played >= planner.notesUntil() + kIdleAfterSeconds * kSampleRate; }
    int kick = -1;  // eventfd: the UI thread's only way to wake the audio thread
    // The server's socket being made again is the sign that a lost server is back: a try then
    // saves waiting for the once-a-second timer.
    int socketWatch = -1;
    pa_io_event* socketEvent = nullptr;
    std::string socketName;
    // A server not yet started may not have made the socket's folder either (the user's
    // runtime folder's "pulse"): its parent is watched for it until it is made.
    std::string socketFolder;
    std::string folderName;  // empty once the socket's folder itself is watched

    // The audio thread's own (the client library's loop thread, under its lock).
    ToneSynth synth{kSampleRate};
    DacTimeline timeline = newTimeline();
    // Through a server the mapping follows the position in its offset only. PipeWire's server
    // reports it right only to its quantum, and a rate learnt from that came out at some 190 ppm
    // at quantum 1024 a minute after the voice opened. PulseAudio's null sink runs some 300 ppm
    // fast against the steady clock, and a rate learnt from it made a passage's tempo depend on
    // how long the voice had been idle before it (88 ppm after a minute, 1.3 ms over 30 s). So a
    // passage keeps the sound device's own sample clock, whatever ran before it.
    static DacTimeline newTimeline() {
        DacTimeline t(kSampleRate, kResyncSeconds);
        t.steerRate(false);
        return t;
    }
    std::vector<ToneSynth> checkpoints = std::vector<ToneSynth>(kCheckpoints, ToneSynth(kSampleRate));
    std::vector<float> scratch;
    std::int64_t written = 0;  // timeline index of the next sample the server has not been given
    double maxSinkMs = 0;      // the server's own queue ahead of its output, the most seen
    double lastObserved = -1;
    double lastPlayed = -1;  // the played position as last read, and when
    double lastPlayedAt = 0;
    double maxOverMs = 0;    // the most a report of the read index ran past played + maxSinkMs
    double lastRead = -1;
    double startedAt = 0;    // when the stream started
    // A sink that was idle starts at a latency of its own (PulseAudio's null sink at some 40 ms)
    // and comes down to what the stream asked for within some 50 ms: what it reports meanwhile
    // says nothing about the server's part of the queue later.
    bool startingUp() const { return steadySeconds() - startedAt < kStartUpSeconds; }
    std::int64_t readStep = 0;  // the common step of the read index's advances
    QuantumReads reads{kSampleRate};  // when a server that reads a quantum at a time reads next
    double quantumMs() const { return readStep >= 256 ? static_cast<double>(readStep) * 1000.0 / kSampleRate : 0.0; }
    // The most a play's first note may come sooner than its stamp and the delay say: what a note
    // handed over late may take (the wake-up and the slack), and, on a server that reads a
    // quantum at a time, the part of a quantum a write made early in a cycle need not wait for.
    double pullMs() const { return kWakeMarginMs + kSlackMs + quantumMs(); }
    // The most the server's read index was seen ahead of the mapping, in samples, over the last
    // kLeadReports reports since the mapping last (re)started: a rewrite placed by the mapping
    // starts beyond it.
    double leadMax = 0;
    std::array<double, kLeadReports> leads{};  // the last reports' leads, a ring
    int leadReports = 0;
    int leadResyncs = 0;  // the mapping's resyncs when that count began
    bool leadKnown() const { return leadReports >= kLeadReports; }
    double leadMs() const { return leadMax * 1000.0 / kSampleRate; }
    // From a note's stamp to its nominal start, on the mapping.
    double delayMs() const { return leadMs() + kWriteMarginMs + ToneSynth::kRampMs / 2 + kWakeMarginMs + kSlackMs; }

    ~Engine();
    bool start();
    bool connect();
    void dropConnection();
    void createStream();
    void resetPosition();
    void service();
    std::optional<double> playedSample();
    double serverAheadMs() const {
        // A server that reads a quantum at a time is, just after a cycle began, a whole quantum
        // past where its last report put it. PipeWire's quanta are 256 frames and more; a
        // smaller common step is a server rendering as it plays (PulseAudio's 5 ms blocks),
        // which its reported latency accounts for.
        // A report past the played position by less than the write margin is what that margin is for.
        return maxSinkMs + std::max(maxOverMs - kWriteMarginMs, quantumMs());
    }
    std::int64_t earliestRewritable(double played, double now) const;
    double firstOpen(double played, double now) const;
    QueuePlanner::Reading reading(double played, double now) const;
    void place(const Message& m, double now, double played);
    void withdraw(Millis from, double now, double played);
    std::optional<std::int64_t> rewind(std::int64_t rise, double played);
    void renderTo(std::int64_t end, std::int64_t sendFrom = 0);
    void write(std::int64_t from, std::size_t frames, std::int64_t sendFrom);
    void fail();
    void watchSocket();

    static void onContext(pa_context* c, void* self);
    static void onStream(pa_stream* s, void* self);
    static void onRequest(pa_stream*, size_t, void* self) {
        auto* e = static_cast<Engine*>(self);
        Counters::add(e->counters.callbacks);
        e->service();
    }
    static void onTiming(pa_stream* s, void* self);
    void learnFrom(const pa_timing_info* t);
    void learnLead(double at, double read);
    void askForTiming() {
        if (pa_operation* o = pa_stream_update_timing_info(stream, nullptr, nullptr); o != nullptr) pa_operation_unref(o);
    }
    void nextReportIn(pa_usec_t period) {
        if (reportEvent == nullptr) return;
        timeval at{};
        pa_timeval_add(pa_gettimeofday(&at), period);
        pa_threaded_mainloop_get_api(loop)->time_restart(reportEvent, &at);
    }
    static void onReportTime(pa_mainloop_api* api, pa_time_event* ev, const struct timeval*, void* self);
    static void onReconnectTime(pa_mainloop_api* api, pa_time_event* ev, const struct timeval*, void* self);
    static void onSocketMade(pa_mainloop_api* api, pa_io_event* ev, int fd, pa_io_event_flags_t, void* self);
    static void onUnderflow(pa_stream*, void* self) {
        Counters::add(static_cast<Engine*>(self)->counters.underflows);
    }
    // The voice keeps its queue full on its own timer, often while notes are due and now and then
    // between passages. The server's requests cannot do it: the client library passes them on
    // only while less has been written than the server asked for, and every rewrite counts as
    // written again.
    static void onTopUp(pa_mainloop_api* api, pa_time_event* t, const struct timeval*, void* self) {
        auto* e = static_cast<Engine*>(self);
        e->service();
        // Not while the server is lost: the timer outlives the connection it was made on.
        if (e->context == nullptr || e->state.load(std::memory_order_relaxed) != State::Running) {
            api->time_restart(t, nullptr);
            e->toppingUp = false;
            return;
        }
        e->toppingUp = !e->between(e->lastPlayed);
        const double period = e->toppingUp ? kRefillMs : kIdleRefillMs;
        pa_context_rttime_restart(e->context, t, pa_rtclock_now() + static_cast<pa_usec_t>(period * 1000));
    }
    // Often from now on, while notes are due; or, with `idle`, at the pace between passages.
    void keepQueueFull(bool idle = false) {
        if (idle ? topUpEvent != nullptr && !toppingUp : toppingUp) return;
        const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>((idle ? kIdleRefillMs : kRefillMs) * 1000);
        if (topUpEvent == nullptr) topUpEvent = pa_context_rttime_new(context, at, onTopUp, this);
        else pa_context_rttime_restart(context, topUpEvent, at);
        toppingUp = !idle && topUpEvent != nullptr;
    }
    static void onKick(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(fd, &count, sizeof count);
        static_cast<Engine*>(self)->service();
    }
};

PulseVoice::Engine::~Engine() {
    if (loop != nullptr) {
        pa_threaded_mainloop_lock(loop);
        dropConnection();
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        if (kickEvent != nullptr) api->io_free(kickEvent);
        if (reportEvent != nullptr) api->time_free(reportEvent);
        if (reconnectEvent != nullptr) api->time_free(reconnectEvent);
        if (topUpEvent != nullptr) api->time_free(topUpEvent);
        if (socketEvent != nullptr) api->io_free(socketEvent);
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
    if (kick >= 0) ::close(kick);
    if (socketWatch >= 0) ::close(socketWatch);
}

bool PulseVoice::Engine::start() {
    scratch.resize(static_cast<std::size_t>(kSampleRate * (kAheadMs + 100.0) / 1000.0) + kBlockFrames);
    kick = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    loop = pa_threaded_mainloop_new();
    if (kick < 0 || loop == nullptr) return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    const bool connecting = connect();
    kickEvent = api->io_new(api, kick, PA_IO_EVENT_INPUT, onKick, this);
    watchSocket();
    timeval first{};
    pa_timeval_add(pa_gettimeofday(&first), kReportStartingUsec);
    reportEvent = api->time_new(api, &first, onReportTime, this);
    if (!connecting) fail();  // looked for again, as a server that refuses the first try
    if (pa_threaded_mainloop_start(loop) < 0) return false;
    // A play's first tone goes into the server's next read when its write can reach the server
    // a few milliseconds before it: this thread, held up past them, would lose the tone.
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_once_unlocked(
        loop,
        [](pa_threaded_mainloop*, void* self) {
            static_cast<Engine*>(self)->counters.realtime.store(makeThreadRealtime(kAudioThreadPriority));
        },
        this);
    pa_threaded_mainloop_unlock(loop);
    return true;
}

bool PulseVoice::Engine::connect() {
    tries.fetch_add(1, std::memory_order_relaxed);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Dittley");
    if (context == nullptr) return false;
    pa_context_set_state_callback(context, onContext, this);
    // Connecting is asynchronous; a missing server is reported through the state callback.
    return pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

void PulseVoice::Engine::dropConnection() {
    if (stream != nullptr) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context != nullptr) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
}

// A server that was never reached is an absence: the voice is silent (and the program's voice
// goes to the device) until one comes up, as a desktop's does after the program started. One
// that ran and went away is a loss. Either is looked for again, once a second and when its
// socket is made; the old connection is let go from the timer, outside the library's callbacks.
void PulseVoice::Engine::fail() {
    ready = false;
    if (loop == nullptr) {
        state = State::Failed;
        return;
    }
    state = ran.load() ? State::Lost : State::Absent;
    if (reconnectArmed) return;
    reconnectArmed = true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), kReconnectUsec);
    if (reconnectEvent == nullptr)
        reconnectEvent = api->time_new(api, &at, onReconnectTime, this);
    else
        api->time_restart(reconnectEvent, &at);
}

// The socket the client library connects to: the one PULSE_SERVER names, else the user's own.
// Servers named otherwise (over the network, several) are only looked for on the timer.
void PulseVoice::Engine::watchSocket() {
    std::string path;
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') {
        const std::string named(server);
        if (named.rfind("unix:", 0) == 0) path = named.substr(5);
        else if (named.front() == '/') path = named;
        if (path.find(' ') != std::string::npos) path.clear();
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        path = std::string(runtime) + "/pulse/native";
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    socketWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (socketWatch < 0) return;
    socketFolder = slash == 0 ? "/" : path.substr(0, slash);
    socketName = path.substr(slash + 1);
    if (::inotify_add_watch(socketWatch, socketFolder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        const auto up = socketFolder.rfind('/');
        const std::string parent = up == 0 ? "/" : up == std::string::npos ? "" : socketFolder.substr(0, up);
        if (parent.empty() || ::inotify_add_watch(socketWatch, parent.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(socketWatch);
            socketWatch = -1;
            return;
        }
        folderName = socketFolder.substr(up + 1);
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    socketEvent = api->io_new(api, socketWatch, PA_IO_EVENT_INPUT, onSocketMade, this);
}

void PulseVoice::Engine::onSocketMade(pa_mainloop_api* api, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    auto* e = static_cast<Engine*>(self);
    alignas(inotify_event) char buffer[4096];
    bool made = false;
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && e->socketName == event->name) made = true;
            // The socket's folder is made: watch it, and try, since the socket may be in it already.
            if (event->len > 0 && !e->folderName.empty() && e->folderName == event->name &&
                ::inotify_add_watch(fd, e->socketFolder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) {
                e->folderName.clear();
                made = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    const State s = e->state.load();
    if (!made || (s != State::Lost && s != State::Absent) || e->reconnectEvent == nullptr) return;
    // The socket is bound just before the server listens on it: try a moment later.
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), kSocketSettleUsec);
    api->time_restart(e->reconnectEvent, &at);
    e->reconnectArmed = true;
}

void PulseVoice::Engine::onReconnectTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* e = static_cast<Engine*>(self);
    e->reconnectArmed = false;
    e->dropConnection();
    if (!e->connect()) e->fail();
}

// A new stream counts its samples from zero, and the new server may read quite differently.
void PulseVoice::Engine::resetPosition() {
    synth = ToneSynth(kSampleRate);
    timeline = newTimeline();
    std::fill(checkpoints.begin(), checkpoints.end(), ToneSynth(kSampleRate));
    written = 0;
    planner.reset();
    maxSinkMs = 0;
    maxOverMs = 0;
    lastObserved = -1;
    lastPlayed = -1;
    lastRead = -1;
    readStep = 0;
    reads.clear();
    leadMax = 0;
    leadReports = 0;
    leadResyncs = 0;
}

void PulseVoice::Engine::onContext(pa_context* c, void* self) {
    auto* e = static_cast<Engine*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        e->createStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        e->fail();
        break;
    default:
        break;
    }
}

void PulseVoice::Engine::createStream() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kSampleRate), 1};
    stream = pa_stream_new(context, "Morse", &spec, nullptr);
    if (stream == nullptr) {
        fail();
        return;
    }
    const auto bytes = [&](double ms) { return static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(ms * 1000), &spec)); };
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // The server's own part of the queue comes out as tlength - 2 minreq. How much is queued in
    // all is this voice's business: it keeps kAheadMs, more than the server would ask for.
    attr.tlength = bytes(kServerAheadMs + 2 * kRequestMs);
    attr.prebuf = 0;  // never stop on running dry: the sample timeline keeps going
    attr.minreq = bytes(kRequestMs);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream_set_state_callback(stream, onStream, this);
    pa_stream_set_write_callback(stream, onRequest, this);
    pa_stream_set_underflow_callback(stream, onUnderflow, this);
    pa_stream_set_latency_update_callback(stream, onTiming, this);
    // The timing is asked for on the voice's own timer, so the library's automatic updates would
    // only add wake-ups.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) fail();
}

void PulseVoice::Engine::onStream(pa_stream* s, void* self) {
    auto* e = static_cast<Engine*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        if (e->ran.load()) e->resetPosition();
        e->state = State::Running;
        e->ran = true;
        e->startedAt = steadySeconds();
        e->nextReportIn(kReportStartingUsec);
        // The queue is filled with silence before the stream starts, so it never starts dry.
        e->renderTo(static_cast<std::int64_t>(kAheadMs * kSampleRate / 1000.0));
        e->keepQueueFull(true);
        if (pa_operation* o = pa_stream_cork(s, 0, nullptr, nullptr); o != nullptr) pa_operation_unref(o);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        e->fail();
        break;
    default:
        break;
    }
}

std::optional<double> PulseVoice::Engine::playedSample() {
    pa_usec_t usec = 0;
    if (pa_stream_get_time(stream, &usec) < 0) return std::nullopt;
    lastPlayedAt = steadySeconds();
    if (const pa_timing_info* t = pa_stream_get_timing_info(stream); t != nullptr && !startingUp())
        maxSinkMs = std::max(maxSinkMs, static_cast<double>(t->sink_usec) / 1000.0);
    lastPlayed = static_cast<double>(usec) * kSampleRate / 1e6;
    return lastPlayed;
}

// The played position comes from the client library's smoothing of the server's reports, less
// the latency the server reports. PipeWire's server for this protocol reports no latency, yet
// takes a whole graph cycle (its quantum, up to 2048 frames) out of the queue a cycle before its
// sink plays it: its read index runs one to two quanta ahead of the sink, and ahead of the
// played position by up to a quantum, so a rewrite placed by the reported latency alone lands
// partly in sound the server has already taken. So the read index is asked for often. Once the
// mapping has settled, the most a report put the read index ahead of the mapping bounds where
// the server stands (learnLead). Until then, the common step of its advances (the quantum), or
// the most a report ran past where the played position said the server stood just before it
// came, counts as the server's own part of the queue too.
void PulseVoice::Engine::onTiming(pa_stream* s, void* self) {
    auto* e = static_cast<Engine*>(self);
    e->learnFrom(pa_stream_get_timing_info(s));
    // The server's requests come seldom; until the mapping has settled, each report feeds it.
    if (!e->ready.load(std::memory_order_relaxed)) e->service();
}

void PulseVoice::Engine::learnFrom(const pa_timing_info* t) {
    if (t == nullptr || t->read_index_corrupt != 0 || lastPlayed < 0 || startingUp() ||
        state.load(std::memory_order_relaxed) != State::Running)
        return;
    const double expected = lastPlayed + (steadySeconds() - lastPlayedAt) * kSampleRate;
    const double read = static_cast<double>(t->read_index) / sizeof(float);
    const double overMs = (read - expected) * 1000.0 / kSampleRate - maxSinkMs;
    if (overMs > maxOverMs && overMs < kMaxServerStepMs) maxOverMs = overMs;
    if (lastRead >= 0 && read > lastRead && read - lastRead < kMaxServerStepMs * kSampleRate / 1000.0)
        readStep = std::gcd(readStep, static_cast<std::int64_t>(read - lastRead));
    lastRead = read;
    // When the report was current, on the steady clock.
    timeval wall{};
    pa_gettimeofday(&wall);
    const double at = steadySeconds() - static_cast<double>(pa_timeval_diff(&wall, &t->timestamp)) / 1e6;
    reads.setQuantum(readStep >= 256 ? readStep : 0);
    reads.observe(at, read);
    learnLead(at, read);
    playedSample();
}

// The read index against the mapping at the moment the report was current. The mapping holds
// to the sample clock within a fraction of a millisecond, while the library's smoothed position
// wanders by a quantum and more: so the lead over the mapping, unlike the position, bounds where
// the server stands to within what a report's timestamp is off.
void PulseVoice::Engine::learnLead(double at, double read) {
    if (!timeline.settled()) return;
    if (timeline.resyncs() != leadResyncs) {  // the mapping started over: so does what it knew
        leadResyncs = timeline.resyncs();
        leadReports = 0;
    }
    const double lead = read - timeline.sampleAt(at);
    if (lead > kMaxServerStepMs * kSampleRate / 1000.0) return;  // a glitch of the moment
    // Over the last reports only: a server whose clock runs apart from ours moves its read index
    // away from a mapping that holds still through a passage, and back between passages.
    leads[static_cast<std::size_t>(leadReports) % leads.size()] = lead;
    ++leadReports;
    const auto known = std::min<std::size_t>(static_cast<std::size_t>(leadReports), leads.size());
    leadMax = *std::max_element(leads.begin(), leads.begin() + static_cast<std::ptrdiff_t>(known));
}

void PulseVoice::Engine::onReportTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* e = static_cast<Engine*>(self);
    const bool running = e->stream != nullptr && e->state.load(std::memory_order_relaxed) == State::Running;
    if (running) e->askForTiming();
    // Without a stream there is nothing to ask: the timer idles until a new stream wakes it.
    // Between passages it idles too, until the next note wakes it.
    const bool ready = e->ready.load(std::memory_order_relaxed);
    const bool playing = running && !e->between(e->lastPlayed);
    e->reportsIdle = !running || (ready && !playing);
    // A mapping that started over learns its lead again at the starting pace.
    const bool learning = !ready || !e->leadKnown();
    e->nextReportIn(!running ? kReconnectUsec : learning ? kReportStartingUsec : playing ? kReportRunningUsec : kReportIdleUsec);
}

std::int64_t PulseVoice::Engine::earliestRewritable(double played, double now) const {
    // Until the lead over the mapping is known (after the mapping started over), from the
    // library's position and the most the server was seen ahead of it.
    const double from = leadKnown() ? timeline.sampleAt(now) + leadMax : played + serverAheadMs() * kSampleRate / 1000.0;
    return static_cast<std::int64_t>(std::ceil(from + kWriteMarginMs * kSampleRate / 1000.0));
}

// Where a play's first note may begin its rise. The mapping's bound above holds at every point of
// the server's cycle, so on a server that reads a quantum at a time it is up to a quantum past
// where the server will next read: a write made early in a cycle still goes into that read.
double PulseVoice::Engine::firstOpen(double played, double now) const {
    const auto earliest = static_cast<double>(earliestRewritable(played, now));
    if (!reads.known()) return earliest;
    const double open = std::ceil(reads.firstOpen(now, kWriteMarginMs / 1000.0));
    // A phase that puts the next read further back than a quantum and the margin behind that
    // bound is one the reports no longer show (the server changed its quantum, or stalled).
    const double quantum = static_cast<double>(readStep) + kWriteMarginMs * kSampleRate / 1000.0;
    return open >= earliest - quantum ? std::min(open, earliest) : earliest;
}

void PulseVoice::Engine::service() {
    if (state.load(std::memory_order_relaxed) != State::Running) return;
    const double now = steadySeconds();
    const bool known = lastPlayed >= 0;
    auto played = playedSample();
    if (!played && !known) {
        renderTo(static_cast<std::int64_t>(kAheadMs * kSampleRate / 1000.0));
        return;
    }
    const bool fresh = played.has_value();
    if (!fresh) {
        // The library drops its timing now and then (an underflow, a request) until the next
        // report: meanwhile the queue is kept full from the position it last had, run on, and
        // that report is asked for now.
        played = lastPlayed + (now - lastPlayedAt) * kSampleRate;
        askForTiming();
    }
    // The mapping is steered per report, weighted by the time between reports; kicks for notes
    // come in bursts and add nothing to it.
    if (fresh && now - lastObserved >= 0.008) {
        timeline.observe(static_cast<std::int64_t>(std::llround(*played)), now, now);
        lastObserved = now;
        counters.resyncs.store(timeline.resyncs(), std::memory_order_relaxed);
    }
    // The client library's smoothing of the position takes its rate from the first reports and
    // settles over about a second; a mapping taken earlier drifts off it in the first passage.
    if (!ready.load(std::memory_order_relaxed) && leadKnown() && now - startedAt >= kSettleSeconds)
        // A note handed over early lies, before its stamp, at least its time to go beyond the first
        // sample still open to change, less the quantum a play's first tone may have moved the play
        // sooner: taken back pullMs() before its stamp, it goes whole, with the wake-up to spare.
        settle(delayMs(), kSlackMs, leadMs(), kLeadMs + static_cast<Millis>(std::ceil(pullMs())),
               static_cast<Millis>(std::ceil(pullMs())));
    if (ready.load(std::memory_order_relaxed)) {
        Message m;
        while (queue.pop(m)) {
            if (m.withdraw) withdraw(m.at, now, *played);
            else place(m, now, *played);
        }
    } else if (tries.load(std::memory_order_relaxed) > 1) {
        // Notes given while a new server's stream settles are past their moment by then.
        Message m;
        while (queue.pop(m)) {
        }
    }
    // After a stall the server may have run past what it was given: go on from where it is.
    const std::int64_t earliest = earliestRewritable(*played, now);
    if (written < earliest) renderTo(earliest);
    const bool idle = ready.load(std::memory_order_relaxed) && between(*played);
    const double ahead = idle ? kIdleAheadMs : kAheadMs;
    renderTo(static_cast<std::int64_t>(*played + ahead * kSampleRate / 1000.0));
}

QueuePlanner::Reading PulseVoice::Engine::reading(double played, double now) const {
    return QueuePlanner::Reading{played, static_cast<double>(earliestRewritable(played, now)), firstOpen(played, now),
                                 pullMs() * kSampleRate / 1000.0};
}

void PulseVoice::Engine::place(const Message& m, double now, double played) {
    const double delay = totalDelayMs.load(std::memory_order_relaxed) / 1000.0;
    const double due = stampSeconds(m.at, now);
    const QueuePlanner::Note note{m.at, due - now, timeline.sampleAt(due + delay), m.note.seconds * kSampleRate,
                                  m.note.audible};
    const QueuePlanner::Placement p = planner.place(note, reading(played, now));
    if (p.verdict == QueuePlanner::Verdict::Late) Counters::add(counters.late);
    if (p.verdict == QueuePlanner::Verdict::Shifted) Counters::add(counters.shifts);
    Counters::add(counters.notes);
    // While notes are due the queue is kept full against stalls of this program.
    keepQueueFull();
    if (reportsIdle) {
        nextReportIn(kReportRunningUsec);
        reportsIdle = false;
    }
    timeline.holdUntil(p.end);
    if (p.rise >= written) {
        if (!synth.schedule(p.start, m.note)) Counters::add(counters.dropped);
        return;
    }
    const std::optional<std::int64_t> until = rewind(p.rise, played);
    if (!until) {  // never kept that far back: sound it at the first open sample
        if (m.note.audible) Counters::add(counters.late);
        if (!synth.schedule(static_cast<double>(written) + synth.rampSamples() / 2, m.note)) Counters::add(counters.dropped);
        return;
    }
    if (!synth.schedule(p.start, m.note)) Counters::add(counters.dropped);
    Counters::add(counters.rewrites);
    renderTo(*until, p.rise);
}

// The player asks for notes back only while their rise is still ahead of what the server may
// have read (withdrawBy), so they go as they came: the queue is rendered again from the block
// the first one's rise falls in, without them.
void PulseVoice::Engine::withdraw(Millis from, double now, double played) {
    std::size_t keptBack = 0;
    const auto w = planner.withdraw(from, static_cast<double>(earliestRewritable(played, now)), keptBack);
    Counters::add(counters.keptBack, keptBack);
    if (!w) return;
    if (w->rise >= written) {
        synth.dropFrom(w->cut);
    } else {
        const std::optional<std::int64_t> until = rewind(w->rise, played);
        if (!until) {  // never kept that far back: leave them as they are
            Counters::add(counters.keptBack, w->taken);
            planner.kept(*w);
            return;
        }
        synth.dropFrom(w->cut);
        renderTo(*until, w->rise);
    }
    Counters::add(counters.withdrawn, w->taken);
    planner.taken(*w);
}

// A change from sample `rise` on, which falls in sound already handed over: back to the block it
// starts in, as the synthesizer stood there, to render and hand over everything from there
// again, as far as a passage keeps queued (beyond that the queue holds the silence of the pause
// before, which is rewritten in turn before the server reaches it). Without that block kept, nothing.
std::optional<std::int64_t> PulseVoice::Engine::rewind(std::int64_t rise, double played) {
    const std::int64_t blockStart = rise / kBlock * kBlock;
    const ToneSynth& there = checkpoints[static_cast<std::size_t>(blockStart / kBlock) % kCheckpoints];
    if (there.position() != blockStart) return std::nullopt;
    const std::int64_t until = std::min(written, static_cast<std::int64_t>(played + kAheadMs * kSampleRate / 1000.0));
    synth = there;
    written = blockStart;
    return until;
}

void PulseVoice::Engine::renderTo(std::int64_t end, std::int64_t sendFrom) {
    // In pieces of the scratch buffer's size: after a long stall the server has run far past
    // what it was given, and what it has passed it drops.
    while (written < end && state.load(std::memory_order_relaxed) == State::Running) {
        const std::int64_t from = written;
        std::size_t frames = 0;
        while (written < end && frames + kBlockFrames <= scratch.size()) {
            checkpoints[static_cast<std::size_t>(written / kBlock) % kCheckpoints] = synth;
            synth.render(scratch.data() + frames, kBlockFrames);
            frames += kBlockFrames;
            written = synth.position();
        }
        write(from, frames, sendFrom);
    }
}

// Samples before `sendFrom` are the ones the server holds already: a rewrite starts at the
// first sample it changes, never behind the server's read index.
void PulseVoice::Engine::write(std::int64_t from, std::size_t frames, std::int64_t sendFrom) {
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(sendFrom - from, 0, static_cast<std::int64_t>(frames)));
    if (frames == skip) return;
    const auto offset = (from + static_cast<std::int64_t>(skip)) * static_cast<std::int64_t>(sizeof(float));
    if (pa_stream_write(stream, scratch.data() + skip, (frames - skip) * sizeof(float), nullptr, offset, PA_SEEK_ABSOLUTE) < 0)
        fail();
}

PulseVoice::PulseVoice() = default;

PulseVoice::~PulseVoice() { close(); }

bool PulseVoice::open() {
    if (m_engine) return !failed();
    m_engine = std::make_unique<Engine>();
    if (!m_engine->start()) m_engine->state = Engine::State::Failed;
    return !failed();
}

bool PulseVoice::failed() const {
    if (!m_engine) return true;
    const Engine::State s = m_engine->state.load();
    return s == Engine::State::Failed || s == Engine::State::Lost || s == Engine::State::Absent;
}

int PulseVoice::connectionTries() const { return m_engine ? m_engine->tries.load() : 0; }

bool PulseVoice::everRan() const { return m_engine && m_engine->ran.load(); }

voice_parts::EngineCore* PulseVoice::core() const { return m_engine.get(); }

bool PulseVoice::gaveUp() const {
    if (!m_engine) return true;
    const Engine::State s = m_engine->state.load();
    return s == Engine::State::Failed || s == Engine::State::Absent;
}

void PulseVoice::noteQueued() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_engine->kick, &one, sizeof one);
}

void PulseVoice::close() {
    m_engine.reset();
    forgetFirstNote();
}

}  // namespace platform
