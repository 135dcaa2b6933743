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
#include "sound/rendered_queue.h"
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
constexpr auto kLowFrames = static_cast<std::int64_t>(kLowMs * kSampleRate / 1000.0);
// A top-up, and a note's rewrite with it, fills the queue to this ahead of what the server plays:
// while notes come some 250 ms apart or closer, no top-up falls due and nothing but the notes
// wakes this thread. Each piece written is a block of the library's shared memory, which the
// server hands back with a message of its own that wakes this thread again; so a top-up, and a
// rewrite with the top-up, goes as one piece of at most one block (RenderedQueue::pieceFrames), and fills less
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
// Rendered and remembered in blocks (RenderedQueue): a new note rewrites from the block its rise
// starts in.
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

// The audio side: but for start() and the destructor, which take the loop's lock, it runs on the
// client library's loop thread with that lock held. The library calls it through one short
// handler per event, and most of them lead to service(), which does the side's three jobs.
struct PulseVoice::AudioSide : AudioShared, PulseLink::Client {
    using State = PulseLink::State;
    PulseLink link{*this};

    pa_stream* stream = nullptr;
    pa_time_event* reportEvent = nullptr;
    pa_time_event* topUpEvent = nullptr;
    bool toppingUp = false;    // notes are due: the top-up timer runs at the queue's depth
    bool reportsIdle = false;  // the report timer runs at its idle period
    QueuePlanner planner{{.halfRampSamples = ToneSynth(kSampleRate).rampSamples() / 2,
                          .holdSamples = DacTimeline::kHoldSeconds * kSampleRate,
                          .earlySeconds = kLeadMs / 2000.0,
                          .atItsMomentSeconds = ReadPosition::kWakeMarginMs / 1000.0}};
    ReadPosition position{kSampleRate};
    // What the server was given; a piece is at most one block of the library's memory (set per
    // stream), and a top-up is one piece.
    RenderedQueue queued{kSampleRate, kCheckpoints,
                         static_cast<std::size_t>(kSampleRate * kTopUpMs / 1000.0) + RenderedQueue::kBlockFrames};

    ~AudioSide();
    bool start();

    // PulseLink::Client
    void connected(pa_context*) override { createStream(); }
    void letGo() override;
    void silent() override { ready = false; }
    void kicked() override { service(); }  // the player handed notes over

    // The library's events, one handler each.
    static AudioSide& side(void* self) { return *static_cast<AudioSide*>(self); }
    static void onStreamState(pa_stream* s, void* self) { side(self).streamStateChanged(pa_stream_get_state(s)); }
    static void onRequest(pa_stream*, size_t, void* self) { side(self).serverAsked(); }
    static void onUnderflow(pa_stream*, void* self) { Counters::add(side(self).counters.underflows); }
    static void onTiming(pa_stream* s, void* self) { side(self).timingCame(pa_stream_get_timing_info(s)); }
    static void onReportTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        side(self).reportDue();
    }
    static void onTopUp(pa_mainloop_api* api, pa_time_event* t, const struct timeval*, void* self) {
        side(self).topUpDue(api, t);
    }
    void streamStateChanged(pa_stream_state_t state);
    void streamReady();
    void serverAsked();
    void timingCame(const pa_timing_info* t);
    void reportDue();
    void topUpDue(pa_mainloop_api* api, pa_time_event* t);

    // The stream.
    void createStream();
    void resetPosition();
    void fail() { link.fail(); }
    bool running() const { return link.state() == State::Running; }

    // Where the server reads.
    std::optional<double> playedSample();
    std::optional<double> locate(double now);
    void learnFrom(const pa_timing_info* t);
    void askForTiming();
    void nextReportIn(pa_usec_t period);
    // Between passages: no note has sounded for a while. The gaps between the words of a
    // passage are not, so that a passage is kept as it is played from its first note on.
    bool between(double played) const { return played >= planner.notesUntil() + kIdleAfterSeconds * kSampleRate; }

    // service() and its three jobs.
    void service();
    void settleOnceKnown(double now);
    void takeNotes(double now, double played);
    std::int64_t fillQueue(double now, double played);
    void setNextWakeUp(std::int64_t earliest);
    void keepQueueFull(bool idle = false);
    void topUpIn(double ms);

    // The queue: notes placed and taken back, and the sound rendered and written.
    QueuePlanner::Reading reading(double played, double now) const;
    void place(const Message& m, double now, double played);
    void withdraw(Millis from, double now, double played);
    std::optional<std::int64_t> rewind(std::int64_t rise, double played);
    void renderTo(std::int64_t end, std::int64_t sendFrom = 0);
    std::int64_t written() const { return queued.written(); }
    std::int64_t pieceEnd(std::int64_t from) const { return from + static_cast<std::int64_t>(queued.pieceFrames()); }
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

// --- the library's events ---

void PulseVoice::AudioSide::streamStateChanged(pa_stream_state_t state) {
    if (state == PA_STREAM_READY) streamReady();
    else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) fail();
}

void PulseVoice::AudioSide::streamReady() {
    if (link.ran()) resetPosition();
    link.running();
    position.start(steadySeconds());
    nextReportIn(kReportStartingUsec);
    // The queue is filled with silence before the stream starts, so it never starts dry.
    renderTo(static_cast<std::int64_t>(kAheadMs * kSampleRate / 1000.0));
    keepQueueFull(true);
    if (pa_operation* o = pa_stream_cork(stream, 0, nullptr, nullptr); o != nullptr) pa_operation_unref(o);
}

void PulseVoice::AudioSide::serverAsked() {
    Counters::add(counters.callbacks);
    service();
}

// The server's reports of its read index tell where it takes from the queue (see ReadPosition).
void PulseVoice::AudioSide::timingCame(const pa_timing_info* t) {
    learnFrom(t);
    // The server's requests come seldom; until the mapping has settled, each report feeds it.
    if (!ready.load(std::memory_order_relaxed)) service();
}

// A round: the server's read index is asked for; and after the last note of a passage the queue
// goes over to the pace between passages.
void PulseVoice::AudioSide::reportDue() {
    const bool streaming = stream != nullptr && running();
    if (streaming) askForTiming();
    // Without a stream there is nothing to ask: the timer idles until a new stream wakes it.
    // Between passages it idles too, until the next note wakes it.
    const bool settled = ready.load(std::memory_order_relaxed);
    const bool playing = streaming && !between(position.lastPlayed());
    reportsIdle = !streaming || (settled && !playing);
    // A mapping that started over learns its lead again at the starting pace.
    const bool learning = !settled || !position.leadKnown();
    nextReportIn(!streaming ? kNoStreamUsec
                 : learning ? kReportStartingUsec
                 : playing  ? kReportRunningUsec
                            : kReportIdleUsec);
    if (!streaming || !toppingUp) return;
    service();
    if (!playing) keepQueueFull(true);  // between passages from here on
}

// The voice keeps its queue full on a timer of its own: while notes are due, at the moment the
// queue runs down to kLowMs (service sets it); between passages seldom. The server's requests
// cannot do it: the client library passes them on only while less has been written than the
// server asked for, and every rewrite counts as written again.
void PulseVoice::AudioSide::topUpDue(pa_mainloop_api* api, pa_time_event* t) {
    service();
    // Not while the server is lost (the timer outlives the connection it was made on).
    if (link.context() == nullptr || !running()) {
        api->time_restart(t, nullptr);
        return;
    }
    if (toppingUp) return;  // set again by service
    pa_context_rttime_restart(link.context(), t, pa_rtclock_now() + static_cast<pa_usec_t>(kIdleRefillMs * 1000));
}

// --- the stream ---

void PulseVoice::AudioSide::createStream() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kSampleRate), 1};
    stream = pa_stream_new(link.context(), "Morse", &spec, nullptr);
    if (stream == nullptr) {
        fail();
        return;
    }
    const auto bytes = [&](double ms) { return static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(ms * 1000), &spec)); };
    // The library cuts a longer write into blocks of this size, each handed back on its own.
    queued.setPieceFrames(pa_context_get_tile_size(link.context(), &spec) / sizeof(float));
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // The server's own part of the queue comes out as tlength - 2 minreq. How much is queued in
    // all is this voice's business: it keeps kAheadMs, more than the server would ask for.
    attr.tlength = bytes(kServerAheadMs + 2 * kRequestMs);
    attr.prebuf = 0;  // never stop on running dry: the sample timeline keeps going
    attr.minreq = bytes(kRequestMs);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream_set_state_callback(stream, onStreamState, this);
    pa_stream_set_write_callback(stream, onRequest, this);
    pa_stream_set_underflow_callback(stream, onUnderflow, this);
    pa_stream_set_latency_update_callback(stream, onTiming, this);
    // The timing is asked for on the voice's own timer, so the library's automatic updates would
    // only add wake-ups.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) fail();
}

// A new stream counts its samples from zero, and the new server may read quite differently.
void PulseVoice::AudioSide::resetPosition() {
    queued.reset();
    planner.reset();
    position = ReadPosition(kSampleRate);
}

// --- where the server reads ---

std::optional<double> PulseVoice::AudioSide::playedSample() {
    pa_usec_t usec = 0;
    if (pa_stream_get_time(stream, &usec) < 0) return std::nullopt;
    const pa_timing_info* t = pa_stream_get_timing_info(stream);
    const double played = static_cast<double>(usec) * kSampleRate / 1e6;
    position.played(played, steadySeconds(), t != nullptr ? static_cast<double>(t->sink_usec) / 1000.0 : 0.0, t != nullptr);
    return played;
}

// The sample the server plays now. Before the first report there is none, and the queue is
// only kept filled from the start.
std::optional<double> PulseVoice::AudioSide::locate(double now) {
    const bool known = position.known();
    const std::optional<double> played = playedSample();
    if (!played && !known) {
        renderTo(static_cast<std::int64_t>(kAheadMs * kSampleRate / 1000.0));
        return std::nullopt;
    }
    if (played) {
        counters.resyncs.store(position.steer(*played, now), std::memory_order_relaxed);
        return played;
    }
    // The library drops its timing now and then (an underflow, a request) until the next
    // report: meanwhile the queue is kept full from the position it last had, run on, and
    // that report is asked for now.
    const double ranOn = position.runOn(now);
    askForTiming();
    return ranOn;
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

void PulseVoice::AudioSide::askForTiming() {
    if (pa_operation* o = pa_stream_update_timing_info(stream, nullptr, nullptr); o != nullptr) pa_operation_unref(o);
}

void PulseVoice::AudioSide::nextReportIn(pa_usec_t period) {
    if (reportEvent == nullptr) return;
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), period);
    link.api()->time_restart(reportEvent, &at);
}

// --- service() and its three jobs ---

void PulseVoice::AudioSide::service() {
    if (!running()) return;
    const double now = steadySeconds();
    const std::optional<double> played = locate(now);
    if (!played) return;
    settleOnceKnown(now);
    takeNotes(now, *played);
    setNextWakeUp(fillQueue(now, *played));
}

void PulseVoice::AudioSide::settleOnceKnown(double now) {
    if (ready.load(std::memory_order_relaxed) || !position.settledAt(now)) return;
    // A note handed over early lies, before its stamp, at least its time to go beyond the first
    // sample still open to change, less the quantum a play's first tone may have moved the play
    // sooner: taken back pullMs() before its stamp, it goes whole, with the wake-up to spare.
    const auto pull = static_cast<Millis>(std::ceil(position.pullMs()));
    settle(position.delayMs(ToneSynth::kRampMs), ReadPosition::kSlackMs, position.readLeadMs(), kLeadMs + pull, pull);
}

// The first job: the notes waiting for this thread, placed in the queue or taken back out of it.
void PulseVoice::AudioSide::takeNotes(double now, double played) {
    Message m;
    if (ready.load(std::memory_order_relaxed)) {
        while (queue.pop(m)) {
            if (m.withdraw) withdraw(m.at, now, played);
            else place(m, now, played);
        }
    } else if (link.triedAgain()) {
        // Notes given while a later stream settles (a server found again, or found at last)
        // are past their moment by then.
        while (queue.pop(m)) {
        }
    }
}

// The second job: the queue kept full ahead of the server; returns the first sample still open
// to change.
std::int64_t PulseVoice::AudioSide::fillQueue(double now, double played) {
    // After a stall the server may have run past what it was given: go on from where it is.
    const std::int64_t earliest = position.earliestRewritable(played, now);
    if (written() < earliest) renderTo(earliest);
    const auto ahead = [&](double ms) { return static_cast<std::int64_t>(played + ms * kSampleRate / 1000.0); };
    if (ready.load(std::memory_order_relaxed) && between(played)) renderTo(ahead(kIdleAheadMs));
    else if (written() < earliest + kLowFrames) renderTo(std::min(ahead(kTopUpMs), pieceEnd(written())));
    return earliest;
}

// The third job: while notes are due, the next top-up when the queue will have run down to
// kLowMs beyond `earliest`.
void PulseVoice::AudioSide::setNextWakeUp(std::int64_t earliest) {
    if (!toppingUp || !running()) return;
    const double untilLowMs = static_cast<double>(written() - earliest - kLowFrames) * 1000.0 / kSampleRate;
    topUpIn(std::max(untilLowMs, kTopUpAgainMs));
}

// While notes are due, from now on (service sets the timer); or, with `idle`, at the pace
// between passages.
void PulseVoice::AudioSide::keepQueueFull(bool idle) {
    if (!idle) {
        toppingUp = true;
        return;
    }
    if (topUpEvent != nullptr && !toppingUp) return;
    toppingUp = false;
    topUpIn(kIdleRefillMs);
}

void PulseVoice::AudioSide::topUpIn(double ms) {
    const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(ms * 1000);
    if (topUpEvent == nullptr) topUpEvent = pa_context_rttime_new(link.context(), at, onTopUp, this);
    else pa_context_rttime_restart(link.context(), topUpEvent, at);
}

// --- the queue ---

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
    if (p.rise >= written()) {
        if (!queued.synth().schedule(p.start, m.note)) Counters::add(counters.dropped);
        return;
    }
    const std::optional<std::int64_t> until = rewind(p.rise, played);
    if (!until) {  // never kept that far back: sound it at the first open sample
        if (m.note.audible) Counters::add(counters.late);
        const double firstOpen = static_cast<double>(written()) + queued.synth().rampSamples() / 2;
        if (!queued.synth().schedule(firstOpen, m.note)) Counters::add(counters.dropped);
        return;
    }
    if (!queued.synth().schedule(p.start, m.note)) Counters::add(counters.dropped);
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
    if (w->rise >= written()) {
        queued.synth().dropFrom(w->cut);
    } else {
        const std::optional<std::int64_t> until = rewind(w->rise, played);
        if (!until) {  // never kept that far back: leave them as they are
            Counters::add(counters.keptBack, w->taken);
            planner.kept(*w);
            return;
        }
        queued.synth().dropFrom(w->cut);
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
    const std::optional<std::int64_t> blockStart = queued.rewind(rise);
    if (!blockStart) return std::nullopt;
    return std::min(static_cast<std::int64_t>(played + kTopUpMs * kSampleRate / 1000.0), pieceEnd(*blockStart));
}

// In pieces of at most a block of the library's memory: after a long stall the server has run
// far past what it was given, and what it has passed it drops. Samples before `sendFrom` are the
// ones the server holds already: a rewrite starts at the first sample it changes, never behind
// the server's read index.
void PulseVoice::AudioSide::renderTo(std::int64_t end, std::int64_t sendFrom) {
    if (!running()) return;
    queued.renderTo(end, sendFrom, [this](std::int64_t at, const float* samples, std::size_t frames) {
        const auto offset = at * static_cast<std::int64_t>(sizeof(float));
        if (pa_stream_write(stream, samples, frames * sizeof(float), nullptr, offset, PA_SEEK_ABSOLUTE) < 0) fail();
        return running();
    });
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
