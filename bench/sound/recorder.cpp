// Records the default input (the null sink's monitor) as mono float samples, and puts them on
// the steady clock: every callback carries the capture time PortAudio reports for its first
// sample, moved from PortAudio's clock to the steady clock at the moment of the callback. The
// monitor hands a sample over when the server renders it, so that is the moment the sample left
// the server. The sample clock of the null sink is the system's monotonic clock, so one offset
// (the mean over all callbacks after the first half second) maps every sample.
//   dittley_sound_recorder <out.f32> <out.offset> <max seconds>   (stops early when <out.f32>.stop appears)
#include <portaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000;

struct Capture {
    std::vector<float> samples;
    std::size_t frames = 0;
    double offsetSum = 0;
    long offsets = 0;
    std::atomic<bool> overflow{false};
};

int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
             PaStreamCallbackFlags flags, void* user) {
    auto& c = *static_cast<Capture*>(user);
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (flags & paInputOverflow) c.overflow = true;
    const double adc = time->inputBufferAdcTime - time->currentTime + now;
    if (c.frames > kRate / 2 && time->inputBufferAdcTime > 0) {
        c.offsetSum += adc - static_cast<double>(c.frames) / kRate;
        ++c.offsets;
    }
    const auto* in = static_cast<const float*>(input);
    for (unsigned long k = 0; k < frames && c.frames < c.samples.size(); ++k) c.samples[c.frames++] = in[k];
    return c.frames < c.samples.size() ? paContinue : paComplete;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Capture c;
    c.samples.resize(static_cast<std::size_t>(std::atof(argv[3]) * kRate));
    if (Pa_Initialize() != paNoError) return 1;
    PaStreamParameters p{};
    p.device = Pa_GetDefaultInputDevice();
    if (p.device == paNoDevice) return 1;
    p.channelCount = 1;
    p.sampleFormat = paFloat32;
    p.suggestedLatency = Pa_GetDeviceInfo(p.device)->defaultHighInputLatency;
    PaStream* s = nullptr;
    if (Pa_OpenStream(&s, &p, nullptr, kRate, paFramesPerBufferUnspecified, paNoFlag, callback, &c) != paNoError) return 1;
    Pa_StartStream(s);
    // Tell the caller that recording runs.
    const std::string started = std::string(argv[1]) + ".started";
    if (FILE* f = std::fopen(started.c_str(), "w")) std::fclose(f);
    const std::string stop = std::string(argv[1]) + ".stop";
    while (Pa_IsStreamActive(s) == 1 && access(stop.c_str(), F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Pa_AbortStream(s);
    Pa_CloseStream(s);
    Pa_Terminate();
    FILE* f = std::fopen(argv[1], "wb");
    std::fwrite(c.samples.data(), sizeof(float), c.frames, f);
    std::fclose(f);
    FILE* o = std::fopen(argv[2], "w");
    std::fprintf(o, "%.9f %d\n", c.offsets ? c.offsetSum / static_cast<double>(c.offsets) : 0.0, c.overflow ? 1 : 0);
    std::fclose(o);
    return 0;
}
