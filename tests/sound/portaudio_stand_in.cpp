// A recording stand-in for the sound device behind the PortAudio calls the device voice makes:
// defined in the test's own file, these take the place of the library's (the executable's
// definitions win over the shared library's on Linux, and keep the static one out on Windows).
// One output device of the host API the voice prefers on this system; its stream calls the voice's
// callback from a thread of its own, paced by the steady clock, tells it the exact DAC time of
// every buffer and keeps every sample it is given.
#include "portaudio_stand_in.h"

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace portaudio_stand_in {
namespace {

struct Stream {
    PaStreamCallback* callback = nullptr;
    void* user = nullptr;
    double rate = 0;
    unsigned long frames = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
};

Stream g_stream;
std::mutex g_mutex;
std::vector<float> g_samples;
int g_opened = 0;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#ifdef _WIN32
constexpr PaHostApiTypeId kHostApi = paWASAPI;
#else
constexpr PaHostApiTypeId kHostApi = paInDevelopment;  // none with a call of its own in the voice
#endif

void run() {
    const double start = steadySeconds();
    std::vector<float> buffer(g_stream.frames);
    for (unsigned long long block = 0; !g_stream.stop; ++block) {
        const double due = start + static_cast<double>(block * g_stream.frames) / g_stream.rate;
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due))));
        PaStreamCallbackTimeInfo time{};
        time.currentTime = steadySeconds();
        time.outputBufferDacTime = due + kLeadSeconds;
        const int result = g_stream.callback(nullptr, buffer.data(), g_stream.frames, &time, 0, g_stream.user);
        {
            std::lock_guard lock(g_mutex);
            g_samples.insert(g_samples.end(), buffer.begin(), buffer.end());
        }
        if (result != paContinue) break;
    }
}

}  // namespace

std::vector<float> samples() {
    std::lock_guard lock(g_mutex);
    return g_samples;
}

int streamsOpened() { return g_opened; }

}  // namespace portaudio_stand_in

using namespace portaudio_stand_in;

PaError Pa_Initialize() { return paNoError; }
PaError Pa_Terminate() { return paNoError; }
PaDeviceIndex Pa_GetDefaultOutputDevice() { return 0; }

PaHostApiIndex Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId type) {
    return type == kHostApi ? 0 : paHostApiNotFound;
}

const PaHostApiInfo* Pa_GetHostApiInfo(PaHostApiIndex api) {
    static const PaHostApiInfo info{1, kHostApi, "stand-in", 1, paNoDevice, 0};
    return api == 0 ? &info : nullptr;
}

const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex device) {
    static const PaDeviceInfo info{2, "recording stand-in", 0, 0, 2, 0.0, 0.010, 0.0, 0.050, kRate};
    return device == 0 ? &info : nullptr;
}

PaError Pa_IsFormatSupported(const PaStreamParameters*, const PaStreamParameters* output, double rate) {
    return output != nullptr && output->channelCount == 1 && output->sampleFormat == paFloat32 && rate == kRate
               ? paFormatIsSupported
               : paInvalidSampleRate;
}

PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                      double rate, unsigned long frames, PaStreamFlags, PaStreamCallback* callback, void* user) {
    if (input != nullptr || output == nullptr || output->device != 0 || rate != kRate || frames == 0)
        return paInvalidDevice;
    g_stream.callback = callback;
    g_stream.user = user;
    g_stream.rate = rate;
    g_stream.frames = frames;
    ++g_opened;
    *stream = &g_stream;
    return paNoError;
}

PaError Pa_StartStream(PaStream*) {
    {
        std::lock_guard lock(g_mutex);
        g_samples.clear();
    }
    g_stream.stop = false;
    g_stream.thread = std::thread(run);
    return paNoError;
}

PaError Pa_AbortStream(PaStream*) {
    g_stream.stop = true;
    if (g_stream.thread.joinable()) g_stream.thread.join();
    return paNoError;
}

PaError Pa_CloseStream(PaStream*) { return paNoError; }
