#include "sound/portaudio_voice.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/realtime.h"
#include "sound/dac_timeline.h"
#include "sound/sound_log.h"
#include "sound/tone_synth.h"
#include "sound/voice_parts.h"

#if DITTLEY_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <pa_linux_alsa.h>
#endif
#if DITTLEY_HAVE_JACK
#include <jack/jack.h>
#endif

namespace sound {

namespace {

using namespace voice_parts;

#if DITTLEY_HAVE_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif
#if DITTLEY_HAVE_JACK
void quietJack(const char*) {}
#endif

// The sound libraries print pages of probing noise on a machine without sound; the voice says
// what failed in one line of its own instead, so their reports go to handlers that drop them, set
// before the first probe. PortAudio has no such handler: the few lines it prints when a server is killed
// under the stream (the failing poll) are let through.
void silenceSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
#if DITTLEY_HAVE_ALSA
        snd_lib_error_set_handler(quietAlsa);
#endif
#if DITTLEY_HAVE_JACK
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
#endif
    });
}

#if DITTLEY_HAVE_ALSA
// The library lists every PCM of the ALSA configuration by opening it. Encoders, up- and
// down-mixers and bridges to other sound systems are never the default output of a tone, yet
// opening them loads codec libraries of several MB (the AC-3 encoder alone brings a video codec
// stack). Leave them out of this process's copy of the configuration before the library looks.
void leaveOutHeavyAlsaDevices() {
    static constexpr const char* kHeavyTypes[] = {"a52", "upmix", "vdownmix", "speex", "jack", "oss", "usb_stream"};
    if (snd_config_update() < 0 || snd_config == nullptr) return;
    snd_config_t* pcms = nullptr;
    if (snd_config_search(snd_config, "pcm", &pcms) < 0) return;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, pcms) {
        snd_config_t* node = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(node, &id) < 0 || id == nullptr || std::string_view(id) == "default") continue;
        snd_config_t* typeNode = nullptr;
        const char* type = nullptr;
        if (snd_config_search(node, "type", &typeNode) < 0 || snd_config_get_string(typeNode, &type) < 0) continue;
        if (std::find(std::begin(kHeavyTypes), std::end(kHeavyTypes), std::string_view(type)) != std::end(kHeavyTypes))
            snd_config_delete(node);
    }
}
#endif

// The path into a sound server is held up now and then for tens of milliseconds when the machine
// is busy (on a virtual machine even a real-time thread loses its processor for up to ~80 ms), and
// the server then plays silence. So the stream asks for at least 60 ms of output latency, in 20 ms
// periods, which keeps about 80 ms queued: a stall of up to 60 ms costs nothing, and 50 wake-ups a
// second keep the stream's own cost low. Tones are placed by DAC time, so the rhythm does not
// depend on these sizes; only the delay from a click to its tone does: what is queued, one period,
// half a rise, the margin and the slack below, some 0.12 s through a sound server (unnoticeable
// when text is played).
constexpr double kSuggestedLatencySeconds = 0.060;
constexpr double kPeriodSeconds = 0.020;
// Callbacks that come late, and a reported DAC time that moves by part of the server's block size.
constexpr double kSchedulingMarginMs = 10.0;
// How late the player may hand over a note and still have it sound on time.
constexpr double kSlackMs = 8.0;
#ifdef _WIN32
constexpr int kCallbackPriority = 4;  // a priority number has a meaning only on Linux
#endif

// The devices to try, best first. On Windows the shared-mode WASAPI endpoint mixes with the
// rest of the desktop's sound at the mixer's own rate; WinMM, which every Windows has, when it
// cannot be opened. Elsewhere the library's default output (ALSA's default: the sound server's
// plug-in, or the device).
std::vector<PaDeviceIndex> outputCandidates() {
    std::vector<PaDeviceIndex> devices;
#ifdef _WIN32
    for (const PaHostApiTypeId type : {paWASAPI, paMME}) {
        const PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(type);
        const PaHostApiInfo* info = api >= 0 ? Pa_GetHostApiInfo(api) : nullptr;
        if (info != nullptr && info->defaultOutputDevice != paNoDevice) devices.push_back(info->defaultOutputDevice);
    }
#endif
    if (devices.empty() && Pa_GetDefaultOutputDevice() != paNoDevice) devices.push_back(Pa_GetDefaultOutputDevice());
    return devices;
}

}  // namespace

// A note handed over early waits in the synthesizer's queue until it is due.
struct PortAudioVoice::AudioSide : AudioShared {
    enum class State { Opening, Running, Failed, Closed };

    std::atomic<State> state{State::Opening};
    std::atomic<bool> closeRequested{false};
    std::atomic<bool> workerDone{false};
    std::mutex mutex;  // guards only the waits of the opening thread, never the callback
    std::condition_variable wake;

    // Owned by the callback once the stream runs.
    std::optional<ToneSynth> synth;
    std::optional<DacTimeline> timeline;
    double maxLead = 0;       // seconds from a callback to its first sample's DAC time
    double bufferSeconds = 0;
#ifdef _WIN32
    bool realtimeAsked = false;
#endif

    void run();
    PaStream* openStream();  // on the first of the candidates that opens
    PaStream* openStreamOn(PaDeviceIndex device);
    int render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags);
    void finish(State s) {  // the opening thread's last act
        std::lock_guard lock(mutex);
        state = s;
        workerDone = true;
        wake.notify_all();
    }
};

namespace {
int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
             PaStreamCallbackFlags flags, void* user) {
    return static_cast<PortAudioVoice::AudioSide*>(user)->render(static_cast<float*>(output), frames, time, flags);
}
}  // namespace

namespace {
// PortAudio's start-up and shut-down are not safe to run at once, and a closed voice's thread
// may still be shutting its stream down when a new voice starts.
std::mutex& probingMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

void PortAudioVoice::AudioSide::run() {
    silenceSoundLibraries();
    std::unique_lock probing(probingMutex());
#if DITTLEY_HAVE_ALSA
    leaveOutHeavyAlsaDevices();
#endif
    if (const PaError e = Pa_Initialize(); e != paNoError) {
        qCWarning(lcSound, "the sound device could not be opened (%s)", Pa_GetErrorText(e));
        finish(State::Failed);
        return;
    }
    PaStream* stream = closeRequested ? nullptr : openStream();
    if (stream == nullptr) {
        Pa_Terminate();
        finish(State::Failed);
        return;
    }
    probing.unlock();
    {
        std::unique_lock lock(mutex);
        state = State::Running;
        wake.notify_all();
        wake.wait(lock, [&] { return closeRequested.load(); });
    }
    // Abort rather than drain: the playback is over, and a server that went away cannot drain.
    probing.lock();
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    probing.unlock();
    finish(State::Closed);
}

// The default output device's stream, started; or nothing, said in one line.
PaStream* PortAudioVoice::AudioSide::openStream() {
    const std::vector<PaDeviceIndex> devices = outputCandidates();
    if (devices.empty()) {
        qCWarning(lcSound, "there is no sound device to play to");
        return nullptr;
    }
    for (const PaDeviceIndex device : devices)
        if (PaStream* stream = openStreamOn(device); stream != nullptr) return stream;
    return nullptr;
}

PaStream* PortAudioVoice::AudioSide::openStreamOn(PaDeviceIndex device) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        qCWarning(lcSound, "there is no sound device to play to");
        return nullptr;
    }
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = 1;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = std::max(info->defaultLowOutputLatency, kSuggestedLatencySeconds);
    double rate = kSampleRate;
    if (Pa_IsFormatSupported(nullptr, &params, rate) != paFormatIsSupported) rate = info->defaultSampleRate;
    synth.emplace(rate);
    timeline.emplace(rate);
    PaStream* stream = nullptr;
    const auto period = static_cast<unsigned long>(std::lround(rate * kPeriodSeconds));
    if (const PaError e = Pa_OpenStream(&stream, nullptr, &params, rate, period, paNoFlag, callback, this); e != paNoError) {
        qCWarning(lcSound, "the sound device %s could not be opened (%s)", info->name, Pa_GetErrorText(e));
        return nullptr;
    }
#if DITTLEY_HAVE_ALSA
    // A real-time callback thread where the system allows it; without, it runs as it is.
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (api != nullptr && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream, 1);
#endif
    if (const PaError e = Pa_StartStream(stream); e != paNoError) {
        qCWarning(lcSound, "the sound device %s could not start (%s)", info->name, Pa_GetErrorText(e));
        Pa_CloseStream(stream);
        return nullptr;
    }
    return stream;
}

int PortAudioVoice::AudioSide::render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                                   PaStreamCallbackFlags flags) {
    Counters::add(counters.callbacks);
#ifdef _WIN32
    // The library's callback thread on Windows runs at normal priority (WinMM) or as MMCSS's
    // plain "Audio" task (WASAPI): ask once for what sound programs' audio threads run as.
    if (!realtimeAsked) {
        realtimeAsked = true;
        platform::makeThreadRealtime(kCallbackPriority);
    }
#endif
    if (flags & paOutputUnderflow) Counters::add(counters.underflows);
    ToneSynth& s = *synth;
    DacTimeline& tl = *timeline;

    // PortAudio's clock is wall-clock time here, not the steady clock the notes are stamped
    // with: read both at once and carry the DAC time over.
    const double now = steadySeconds();
    const double lead = time->outputBufferDacTime > 0 ? time->outputBufferDacTime - time->currentTime : 0.0;
    const double dac = now + lead;
    const double bufferSec = static_cast<double>(frames) / s.sampleRate();
    tl.observe(s.position(), dac, now);
    counters.resyncs.store(tl.resyncs(), std::memory_order_relaxed);

    if (!ready.load(std::memory_order_relaxed)) {
        maxLead = std::max(maxLead, lead);
        bufferSeconds = std::max(bufferSeconds, bufferSec);
        if (tl.settled()) {
            // The path from a stamp to the DAC: a note may wait a whole buffer for the next
            // callback, goes out `lead` later, and its rise begins half a ramp before its start.
            const double pipelineMs =
                1000.0 * (maxLead + bufferSeconds) + ToneSynth::kRampMs / 2 + kSchedulingMarginMs;
            // A note waits in the synthesizer until the callback that renders its rise, which for
            // one handed over at its stamp plus the slack is still to come: taking it back at its
            // stamp or before takes it whole.
            settle(pipelineMs + kSlackMs, kSlackMs, 1000.0 * maxLead, kLeadMs, 0);
        }
    }

    if (ready.load(std::memory_order_relaxed)) {
        const double delay = totalDelayMs.load(std::memory_order_relaxed) / 1000.0;
        Message m;
        while (queue.pop(m)) {
            const double start = tl.sampleAt(stampSeconds(m.at, now) + delay);
            if (m.withdraw) {
                // The notes before lie a rest or more earlier; one moved late by its lateness only later.
                Counters::add(counters.withdrawn, s.dropFrom(start - s.sampleRate() / 1000.0));
                continue;
            }
            if (!s.schedule(start, m.note)) Counters::add(counters.dropped);
            tl.holdUntil(start + m.note.seconds * s.sampleRate());
            Counters::add(counters.notes);
        }
        counters.late.store(s.lateNotes(), std::memory_order_relaxed);
    }
    s.render(out, frames);
    return closeRequested.load(std::memory_order_relaxed) ? paComplete : paContinue;
}


PortAudioVoice::PortAudioVoice() = default;

PortAudioVoice::~PortAudioVoice() { close(); }

bool PortAudioVoice::open() {
    if (m_audio) return !failed();
    m_audio = std::make_shared<AudioSide>();
    // The thread keeps its own reference: if the library hangs, close() can leave it behind.
    std::thread([engine = m_audio] { engine->run(); }).detach();
    return true;
}

bool PortAudioVoice::failed() const { return !m_audio || m_audio->state.load() == AudioSide::State::Failed; }

voice_parts::AudioShared* PortAudioVoice::core() const { return m_audio.get(); }

void PortAudioVoice::close() {
    if (!m_audio) return;
    std::shared_ptr<AudioSide> engine = std::move(m_audio);
    forgetFirstNote();
    {
        std::lock_guard lock(engine->mutex);
        engine->closeRequested = true;
        engine->wake.notify_all();
    }
    // Bounded: a library stuck on a vanished server must not hold the program up.
    std::unique_lock lock(engine->mutex);
    engine->wake.wait_for(lock, std::chrono::seconds(1), [&] { return engine->workerDone.load(); });
}

}  // namespace sound
