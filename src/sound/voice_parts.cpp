#include "sound/voice_parts.h"

#include <thread>

namespace sound {

namespace {

// Waits in short sleeps until `done()` or `gaveUp()` holds or the time is up: the audio thread
// may not lock, so it cannot signal. True only if done.
template <typename Done, typename GaveUp>
bool pollUntil(Done done, GaveUp gaveUp, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (gaveUp() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

void StreamVoice::setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) {
    m_playerVoice = voice == kPlayerVoice;
    m_note = noteOf(hzFixed16, counts);
    // The first note of a run may come while the stream is still starting. Waiting here, before
    // the player reads the clock for the note's stamp, loses no note and places none late. A
    // stream lost later is never waited for: the player keeps its time while the voice recovers.
    const voice_parts::AudioShared* c = core();
    if (c == nullptr) return;
    if (!m_waited && !c->wasReady.load() && !ready()) waitUntilReady(kOpenWait);
    m_waited = true;
}

void StreamVoice::startSound(Millis at) {
    if (m_playerVoice) send(voice_parts::Message{at, m_note});
}

// In order with the notes: a withdrawal reaches the audio side after every note handed over before it.
void StreamVoice::withdraw(Millis from) { send(voice_parts::Message{from, Note{}, true}); }

void StreamVoice::send(const voice_parts::Message& m) {
    voice_parts::AudioShared* c = core();
    if (c == nullptr || failed()) return;
    if (!c->queue.push(m)) {
        voice_parts::Counters::add(c->counters.dropped);
        return;
    }
    noteQueued();
}

bool StreamVoice::waitUntilReady(std::chrono::milliseconds timeout) {
    const voice_parts::AudioShared* c = core();
    if (c == nullptr) return false;
    return pollUntil([&] { return c->ready.load(std::memory_order_acquire); }, [&] { return gaveUp(); }, timeout);
}

bool StreamVoice::ready() const {
    const voice_parts::AudioShared* c = core();
    return c != nullptr && c->ready.load(std::memory_order_acquire);
}

Millis StreamVoice::playoutDelay() const {
    const voice_parts::AudioShared* c = core();
    return c != nullptr ? c->slackMs.load(std::memory_order_relaxed) : voice_parts::kSlackBeforeReady;
}

Millis StreamVoice::leadTime() const {
    const voice_parts::AudioShared* c = core();
    if (failed() || c == nullptr) return 0;
    return c->handOverLeadMs.load(std::memory_order_relaxed);
}

Millis StreamVoice::withdrawBy() const {
    const voice_parts::AudioShared* c = core();
    if (failed() || c == nullptr) return 0;
    return c->withdrawMs.load(std::memory_order_relaxed);
}

double StreamVoice::totalDelayMs() const {
    const voice_parts::AudioShared* c = core();
    return c != nullptr ? c->totalDelayMs.load(std::memory_order_relaxed) : voice_parts::kDelayBeforeReadyMs;
}

VoiceStats StreamVoice::stats() const {
    const voice_parts::AudioShared* c = core();
    return c != nullptr ? c->counters.snapshot() : VoiceStats{};
}

}  // namespace sound
