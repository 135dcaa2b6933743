#include "sound/pulse_voice.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "sound/pulse_link.h"
#include "sound/queue_planner.h"
#include "sound/read_position.h"
#include "sound/tone_synth.h"
#include "sound/voice_parts.h"

namespace sound {

namespace {

using namespace voice_parts;

// The queue's depth when a stream starts, ahead of what the server plays.
constexpr double kAheadMs = 260.0;
// While notes are due the voice tops its queue up when it holds only this much beyond what the
// server may have taken from it: a timer is set for that moment after each write, and a note's
// rewrite that comes first sets it later again. So a stall of this program shorter than this
// goes unheard; on a busy virtual machine a thread loses its processor for up to ~80 ms now and
// then.
constexpr double kLowMs = 100.0;
// A top-up, and a note's rewrite with it, fills the queue to this ahead of what the server plays:
// while notes come some 250 ms apart or closer, no top-up falls due and nothing but the notes
// wakes this thread. Each piece written is a block of the library's shared memory, which the
// server hands back with a message of its own that wakes this thread again; so a top-up, and a
// rewrite with the top-up, goes as one piece of at most one block (pieceFrames), and fills less
// when that is full.
constexpr double kTopUpMs = 442.0;
// A top-up that could not fill the queue beyond kLowMs (after a stall) is followed by the next
// this soon.
constexpr double kTopUpAgainMs = 10.0;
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
constexpr double kRequestMs = 4000.0;
// Rendered and remembered in blocks: a new note rewrites from the block its rise starts in.
constexpr std::size_t kBlockFrames = 240;  // 5 ms
constexpr auto kBlock = static_cast<std::int64_t>(kBlockFrames);
constexpr std::size_t kCheckpoints = 512;  // 2.56 s, more than is ever queued
// This thread's real-time priority where the system grants one: above all ordinary work, below
// the sound server's own threads (PulseAudio's default is 5, PipeWire's higher).
constexpr int kAudioThreadPriority = 4;
// The server's read index is asked for on a clock of our own, at periods that beat against any
// quantum, so that its reports fall at every point of the server's cycle: often while the
// stream starts, then now and then while notes play, seldom between passages (see QuantumReads).
constexpr auto kReportStartingUsec = static_cast<pa_usec_t>(QuantumReads::kStartingUsec);
constexpr auto kReportRunningUsec = static_cast<pa_usec_t>(QuantumReads::kRunningUsec);
constexpr auto kReportIdleUsec = static_cast<pa_usec_t>(QuantumReads::kIdleUsec);
// Without a stream the report timer idles at this pace until a new stream wakes it.
constexpr pa_usec_t kNoStreamUsec = 1'000'000;

}  // namespace

struct PulseVoice::AudioSide : AudioShared, PulseLink::Client {
    using State = PulseLink::State;
    PulseLink link{*this};

    pa_stream* stream = nullptr;
    pa_time_event* reportEvent = nullptr;
    pa_time_event* topUpEvent = nullptr;
    bool toppingUp = false;       // notes are due: the top-up timer runs at the queue's depth
    bool reportsIdle = false;     // the report timer runs at its idle period
    QueuePlanner planner{plannerSettings()};
    static QueuePlanner::Settings plannerSettings() {
        QueuePlanner::Settings s;
        s.sampleRate = kSampleRate;
        s.halfRampSamples = ToneSynth(kSampleRate).rampSamples() / 2;
        s.holdSamples = DacTimeline::kHoldSeconds * kSampleRate;
        s.earlySeconds = kLeadMs / 2000.0;
        s.atItsMomentSeconds = ReadPosition::kWakeMarginMs / 1000.0;
        return s;
    }
    // Between passages: no note has sounded for a while. The gaps between the words of a
    // passage are not, so that a passage is kept as it is played from its first note on.
    bool between(double played) const { return played >= planner.notesUntil() + kIdleAfterSeconds * kSampleRate; }
    // The audio thread's own (the client library's loop thread, under its lock).
    ToneSynth synth{kSampleRate};
    ReadPosition position{kSampleRate};
    std::vector<ToneSynth> checkpoints = std::vector<ToneSynth>(kCheckpoints, ToneSynth(kSampleRate));
    std::vector<float> scratch;
    std::size_t pieceFrames = 0;  // the most written at once: one block of the library's memory (set per stream)
    std::int64_t written = 0;  // timeline index of the next sample the server has not been given
    ~AudioSide();
    bool start();
    void createStream();
    void resetPosition();
    void service();
    std::optional<double> playedSample();
    QueuePlanner::Reading reading(double played, double now) const;
    void place(const Message& m, double now, double played);
    void withdraw(Millis from, double now, double played);
    std::optional<std::int64_t> rewind(std::int64_t rise, double played);
    void renderTo(std::int64_t end, std::int64_t sendFrom = 0);
    void write(std::int64_t from, std::size_t frames, std::int64_t sendFrom);
    void fail() { link.fail(); }
    bool running() const { return link.state() == State::Running; }

    // PulseLink::Client
    void connected(pa_context*) override { createStream(); }
    void letGo() override;
    void silent() override { ready = false; }
    void kicked() override { service(); }

    static void onStream(pa_stream* s, void* self);
    static void onRequest(pa_stream*, size_t, void* self) {
        auto* e = static_cast<AudioSide*>(self);
        Counters::add(e->counters.callbacks);
        e->service();
    }
    static void onTiming(pa_stream* s, void* self);
    void learnFrom(const pa_timing_info* t);
    void askForTiming() {
        if (pa_operation* o = pa_stream_update_timing_info(stream, nullptr, nullptr); o != nullptr) pa_operation_unref(o);
    }
    void nextReportIn(pa_usec_t period) {
        if (reportEvent == nullptr) return;
        timeval at{};
        pa_timeval_add(pa_gettimeofday(&at), period);
        link.api()->time_restart(reportEvent, &at);
    }
    static void onReportTime(pa_mainloop_api* api, pa_time_event* ev, const struct timeval*, void* self);
    static void onUnderflow(pa_stream*, void* self) {
        Counters::add(static_cast<AudioSide*>(self)->counters.underflows);
    }
    // The voice keeps its queue full on a timer of its own: while notes are due, at the moment the
    // queue runs down to kLowMs (service sets it); between passages seldom. The server's requests
    // cannot do it: the client library passes them on only while less has been written than the
    // server asked for, and every rewrite counts as written again.
    static void onTopUp(pa_mainloop_api* api, pa_time_event* t, const struct timeval*, void* self) {
        auto* e = static_cast<AudioSide*>(self);
        e->service();
        // Not while the server is lost (the timer outlives the connection it was made on).
        if (e->link.context() == nullptr || !e->running()) {
            api->time_restart(t, nullptr);
            return;
        }
        if (e->toppingUp) return;  // set again by service
        pa_context_rttime_restart(e->link.context(), t, pa_rtclock_now() + static_cast<pa_usec_t>(kIdleRefillMs * 1000));
    }
    void topUpIn(double ms) {
        const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(ms * 1000);
        if (topUpEvent == nullptr) topUpEvent = pa_context_rttime_new(link.context(), at, onTopUp, this);
        else pa_context_rttime_restart(link.context(), topUpEvent, at);
    }
    // While notes are due, from now on (service sets the timer); or, with `idle`, at the pace
    // between passages.
    void keepQueueFull(bool idle = false) {
        if (!idle) {
            toppingUp = true;
            return;
        }
        if (topUpEvent != nullptr && !toppingUp) return;
        toppingUp = false;
        topUpIn(kIdleRefillMs);
    }
};

// This side's own events go first, then the link and its loop thread.
PulseVoice::AudioSide::~AudioSide() {
    if (link.loop() == nullptr) return;
    pa_threaded_mainloop_lock(link.loop());
    letGo();
    if (reportEvent != nullptr) link.api()->time_free(reportEvent);
    if (topUpEvent != nullptr) link.api()->time_free(topUpEvent);
    reportEvent = topUpEvent = nullptr;
    pa_threaded_mainloop_unlock(link.loop());
    link.stop();
}

bool PulseVoice::AudioSide::start() {
    scratch.resize(static_cast<std::size_t>(kSampleRate * kTopUpMs / 1000.0) + kBlockFrames);
    if (!link.start(kAudioThreadPriority, counters.realtime)) return false;
    pa_threaded_mainloop_lock(link.loop());
    timeval first{};
    pa_timeval_add(pa_gettimeofday(&first), kReportStartingUsec);
    reportEvent = link.api()->time_new(link.api(), &first, onReportTime, this);
    pa_threaded_mainloop_unlock(link.loop());
    return true;
}

void PulseVoice::AudioSide::letGo() {
    if (stream == nullptr) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

// A new stream counts its samples from zero, and the new server may read quite differently.
void PulseVoice::AudioSide::resetPosition() {
    synth = ToneSynth(kSampleRate);
    std::fill(checkpoints.begin(), checkpoints.end(), ToneSynth(kSampleRate));
    written = 0;
    planner.reset();
    position = ReadPosition(kSampleRate);
}

void PulseVoice::AudioSide::createStream() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kSampleRate), 1};
    stream = pa_stream_new(link.context(), "Morse", &spec, nullptr);
    if (stream == nullptr) {
        fail();
        return;
    }
    const auto bytes = [&](double ms) { return static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(ms * 1000), &spec)); };
    // The library cuts a longer write into blocks of this size, each handed back on its own.
    const std::size_t tile = pa_context_get_tile_size(link.context(), &spec) / sizeof(float) / kBlockFrames * kBlockFrames;
    pieceFrames = std::clamp(tile, kBlockFrames, scratch.size() / kBlockFrames * kBlockFrames);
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

void PulseVoice::AudioSide::onStream(pa_stream* s, void* self) {
    auto* e = static_cast<AudioSide*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        if (e->link.ran()) e->resetPosition();
        e->link.running();
        e->position.start(steadySeconds());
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

std::optional<double> PulseVoice::AudioSide::playedSample() {
    pa_usec_t usec = 0;
    if (pa_stream_get_time(stream, &usec) < 0) return std::nullopt;
    const pa_timing_info* t = pa_stream_get_timing_info(stream);
    const double played = static_cast<double>(usec) * kSampleRate / 1e6;
    position.played(played, steadySeconds(), t != nullptr ? static_cast<double>(t->sink_usec) / 1000.0 : 0.0, t != nullptr);
    return played;
}

// The server's reports of its read index tell where it takes from the queue (see ReadPosition).
void PulseVoice::AudioSide::onTiming(pa_stream* s, void* self) {
    auto* e = static_cast<AudioSide*>(self);
    e->learnFrom(pa_stream_get_timing_info(s));
    // The server's requests come seldom; until the mapping has settled, each report feeds it.
    if (!e->ready.load(std::memory_order_relaxed)) e->service();
}

void PulseVoice::AudioSide::learnFrom(const pa_timing_info* t) {
    if (t == nullptr || t->read_index_corrupt != 0 || !running()) return;
    // When the report was current, on the steady clock.
    timeval wall{};
    pa_gettimeofday(&wall);
    const double now = steadySeconds();
    const double at = now - static_cast<double>(pa_timeval_diff(&wall, &t->timestamp)) / 1e6;
    position.report(static_cast<double>(t->read_index) / sizeof(float), at, now);
    playedSample();
}

// A round: the server's read index is asked for; and after the last note of a passage the queue
// goes over to the pace between passages.
void PulseVoice::AudioSide::onReportTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* e = static_cast<AudioSide*>(self);
    const bool running = e->stream != nullptr && e->running();
    if (running) e->askForTiming();
    // Without a stream there is nothing to ask: the timer idles until a new stream wakes it.
    // Between passages it idles too, until the next note wakes it.
    const bool ready = e->ready.load(std::memory_order_relaxed);
    const bool playing = running && !e->between(e->position.lastPlayed());
    e->reportsIdle = !running || (ready && !playing);
    // A mapping that started over learns its lead again at the starting pace.
    const bool learning = !ready || !e->position.leadKnown();
    const pa_usec_t period =
        !running ? kNoStreamUsec : learning ? kReportStartingUsec : playing ? kReportRunningUsec : kReportIdleUsec;
    e->nextReportIn(period);
    if (!running || !e->toppingUp) return;
    e->service();
    if (!playing) e->keepQueueFull(true);  // between passages from here on
}

void PulseVoice::AudioSide::service() {
    if (!running()) return;
    const double now = steadySeconds();
    const bool known = position.known();
    auto played = playedSample();
    if (!played && !known) {
        renderTo(static_cast<std::int64_t>(kAheadMs * kSampleRate / 1000.0));
        return;
    }
    if (played) {
        counters.resyncs.store(position.steer(*played, now), std::memory_order_relaxed);
    } else {
        // The library drops its timing now and then (an underflow, a request) until the next
        // report: meanwhile the queue is kept full from the position it last had, run on, and
        // that report is asked for now.
        played = position.runOn(now);
        askForTiming();
    }
    if (!ready.load(std::memory_order_relaxed) && position.settledAt(now)) {
        // A note handed over early lies, before its stamp, at least its time to go beyond the first
        // sample still open to change, less the quantum a play's first tone may have moved the play
        // sooner: taken back pullMs() before its stamp, it goes whole, with the wake-up to spare.
        const auto pull = static_cast<Millis>(std::ceil(position.pullMs()));
        settle(position.delayMs(ToneSynth::kRampMs), ReadPosition::kSlackMs, position.readLeadMs(), kLeadMs + pull, pull);
    }
    if (ready.load(std::memory_order_relaxed)) {
        Message m;
        while (queue.pop(m)) {
            if (m.withdraw) withdraw(m.at, now, *played);
            else place(m, now, *played);
        }
    } else if (link.triedAgain()) {
        // Notes given while a later stream settles (a server found again, or found at last)
        // are past their moment by then.
        Message m;
        while (queue.pop(m)) {
        }
    }
    // After a stall the server may have run past what it was given: go on from where it is.
    const std::int64_t earliest = position.earliestRewritable(*played, now);
    if (written < earliest) renderTo(earliest);
    const bool idle = ready.load(std::memory_order_relaxed) && between(*played);
    const auto ahead = [&](double ms) { return static_cast<std::int64_t>(*played + ms * kSampleRate / 1000.0); };
    if (idle) renderTo(ahead(kIdleAheadMs));
    const auto low = static_cast<std::int64_t>(kLowMs * kSampleRate / 1000.0);
    if (!idle && written < earliest + low)
        renderTo(std::min(ahead(kTopUpMs), written + static_cast<std::int64_t>(pieceFrames)));
    if (toppingUp && running()) {
        const double untilLowMs = static_cast<double>(written - earliest - low) * 1000.0 / kSampleRate;
        topUpIn(std::max(untilLowMs, kTopUpAgainMs));
    }
}

QueuePlanner::Reading PulseVoice::AudioSide::reading(double played, double now) const {
    return QueuePlanner::Reading{played, static_cast<double>(position.earliestRewritable(played, now)),
                                 position.firstOpen(played, now), position.pullMs() * kSampleRate / 1000.0};
}

void PulseVoice::AudioSide::place(const Message& m, double now, double played) {
    const double delay = totalDelayMs.load(std::memory_order_relaxed) / 1000.0;
    const double due = stampSeconds(m.at, now);
    const QueuePlanner::Note note{m.at, due - now, position.mapping().sampleAt(due + delay), m.note.seconds * kSampleRate,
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
    position.mapping().holdUntil(p.end);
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
void PulseVoice::AudioSide::withdraw(Millis from, double now, double played) {
    std::size_t keptBack = 0;
    const auto w = planner.withdraw(from, static_cast<double>(position.earliestRewritable(played, now)), keptBack);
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
// again, as far as a top-up fills the queue, in the same piece (beyond that the queue holds the
// silence of the pause before, which is rewritten in turn before the server reaches it: the
// rounds keep what is written ahead of it). Without that block kept, nothing.
std::optional<std::int64_t> PulseVoice::AudioSide::rewind(std::int64_t rise, double played) {
    const std::int64_t blockStart = rise / kBlock * kBlock;
    const ToneSynth& there = checkpoints[static_cast<std::size_t>(blockStart / kBlock) % kCheckpoints];
    if (there.position() != blockStart) return std::nullopt;
    const auto until = std::min(static_cast<std::int64_t>(played + kTopUpMs * kSampleRate / 1000.0),
                                blockStart + static_cast<std::int64_t>(pieceFrames));
    synth = there;
    written = blockStart;
    return until;
}

void PulseVoice::AudioSide::renderTo(std::int64_t end, std::int64_t sendFrom) {
    // In pieces of at most a block of the library's memory: after a long stall the server has run
    // far past what it was given, and what it has passed it drops.
    while (written < end && running()) {
        const std::int64_t from = written;
        std::size_t frames = 0;
        while (written < end && frames + kBlockFrames <= pieceFrames) {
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
void PulseVoice::AudioSide::write(std::int64_t from, std::size_t frames, std::int64_t sendFrom) {
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(sendFrom - from, 0, static_cast<std::int64_t>(frames)));
    if (frames == skip) return;
    const auto offset = (from + static_cast<std::int64_t>(skip)) * static_cast<std::int64_t>(sizeof(float));
    if (pa_stream_write(stream, scratch.data() + skip, (frames - skip) * sizeof(float), nullptr, offset, PA_SEEK_ABSOLUTE) < 0)
        fail();
}

PulseVoice::PulseVoice() = default;

PulseVoice::~PulseVoice() { close(); }

bool PulseVoice::open() {
    if (m_audio) return !failed();
    m_audio = std::make_unique<AudioSide>();
    m_audio->start();
    return !failed();
}

bool PulseVoice::failed() const {
    if (!m_audio) return true;
    const AudioSide::State s = m_audio->link.state();
    return s == AudioSide::State::Failed || s == AudioSide::State::Lost || s == AudioSide::State::Absent;
}

int PulseVoice::connectionTries() const { return m_audio ? m_audio->link.tries() : 0; }

bool PulseVoice::everRan() const { return m_audio && m_audio->link.ran(); }

voice_parts::AudioShared* PulseVoice::core() const { return m_audio.get(); }

bool PulseVoice::gaveUp() const {
    if (!m_audio) return true;
    const AudioSide::State s = m_audio->link.state();
    return s == AudioSide::State::Failed || s == AudioSide::State::Absent;
}

// Every note is placed as soon as it is handed over: one left for the next round would be
// placed late whenever this thread is held up (a stall of the program, or of the machine).
void PulseVoice::noteQueued() { m_audio->link.kick(); }

void PulseVoice::close() {
    m_audio.reset();
    forgetFirstNote();
}

}  // namespace sound
