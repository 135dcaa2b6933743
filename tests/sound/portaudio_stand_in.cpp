// A recording stand-in for the sound device behind the PortAudio calls the device voice makes:
// defined in the test's own file, these take the place of the library's (the executable's
// definitions win over the shared library's on Linux, and keep the static one out on Windows).
// One output device of each host API the voice may use on this system (on Windows WASAPI's and
// WinMM's, elsewhere the default one); its stream calls the voice's
// callback from a thread of its own, paced by the steady clock, tells it the exact DAC time of
// every buffer and keeps every sample it is given.
#include "portaudio_stand_in.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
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
PaHostApiTypeId g_openedHostApi = paInDevelopment;
std::vector<PaHostApiTypeId> g_refused;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Device k belongs to host API k.
#ifdef _WIN32
const std::vector<PaHostApiTypeId> kHostApis{paWASAPI, paMME};
#else
const std::vector<PaHostApiTypeId> kHostApis{paInDevelopment};  // none with a call of its own in the voice
#endif

bool known(int index) { return index >= 0 && index < static_cast<int>(kHostApis.size()); }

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
PaHostApiTypeId openedHostApi() { return g_openedHostApi; }
void refuse(PaHostApiTypeId hostApi) { g_refused.push_back(hostApi); }

}  // namespace portaudio_stand_in

using namespace portaudio_stand_in;

PaError Pa_Initialize() { return paNoError; }
PaError Pa_Terminate() { return paNoError; }
PaDeviceIndex Pa_GetDefaultOutputDevice() { return 0; }

PaHostApiIndex Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId type) {
    for (std::size_t k = 0; k < kHostApis.size(); ++k)
        if (kHostApis[k] == type) return static_cast<PaHostApiIndex>(k);
    return paHostApiNotFound;
}

const PaHostApiInfo* Pa_GetHostApiInfo(PaHostApiIndex api) {
    static std::vector<PaHostApiInfo> infos;
    if (infos.empty())
        for (std::size_t k = 0; k < kHostApis.size(); ++k)
            infos.push_back({1, kHostApis[k], "stand-in", 1, paNoDevice, static_cast<PaDeviceIndex>(k)});
    return known(api) ? &infos[static_cast<std::size_t>(api)] : nullptr;
}

const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex device) {
    static std::vector<PaDeviceInfo> infos;
    if (infos.empty())
        for (std::size_t k = 0; k < kHostApis.size(); ++k)
            infos.push_back({2, "recording stand-in", static_cast<PaHostApiIndex>(k), 0, 2, 0.0, 0.010, 0.0, 0.050, kRate});
    return known(device) ? &infos[static_cast<std::size_t>(device)] : nullptr;
}

PaError Pa_IsFormatSupported(const PaStreamParameters*, const PaStreamParameters* output, double rate) {
    return output != nullptr && output->channelCount == 1 && output->sampleFormat == paFloat32 && rate == kRate
               ? paFormatIsSupported
               : paInvalidSampleRate;
}

PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                      double rate, unsigned long frames, PaStreamFlags, PaStreamCallback* callback, void* user) {
    if (input != nullptr || output == nullptr || !known(output->device) || rate != kRate || frames == 0)
        return paInvalidDevice;
    const PaHostApiTypeId api = kHostApis[static_cast<std::size_t>(output->device)];
    if (std::find(g_refused.begin(), g_refused.end(), api) != g_refused.end()) return paDeviceUnavailable;
    g_openedHostApi = api;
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

const char* Pa_GetErrorText(PaError error) { return error == paNoError ? "Success" : "refused by the stand-in"; }
