// Records the default input (the null sink's monitor) as mono float samples, and puts them on
// the steady clock.
//
// The time base is the moment the server hands the samples over. The server delivers the
// monitor in chunks (PulseAudio a fragment, PipeWire one quantum per graph cycle), all samples of
// a chunk at once, the moment the sink consumes them; a chunk's first sample thus leaves the
// server when its chunk arrives here, the rest follow at the sample rate. Callbacks are small
// and ask for little latency, so a chunk is taken the moment it arrives, and a callback that
// comes after a pause is the first of a chunk. Late arrivals (a busy machine) only add, so a low
// percentile of "arrival minus first sample's position" over all chunks is the offset that maps
// every sample. PipeWire's null sink keeps to the system's monotonic clock, so one offset holds
// for the whole recording; PulseAudio's ran some 300 ppm fast against it here, so one offset
// drifts by some 0.3 ms a second (the spread shows it). The edges are measured on the sink's own
// clock, as a listener hears them; a moment of the steady clock (a call, a key press) is put
// against the offset of the recording's first seconds, where the first tone falls.
//
// PortAudio's own capture times are kept as a check: they rest on the latency the server
// reports, which PipeWire's PulseAudio-protocol server reports differently at every quantum.
//   dittley_sound_recorder <out.f32> <out.offset> <max seconds>   (stops early when <out.f32>.stop appears)
// <out.offset>: "<offset> <overflow 0/1> <offset from capture times> <median chunk frames>
//   <spread of chunk arrivals p1..p99, ms> <offset of the chunks in the first 4 s>"
// <out.f32>.cycle, written once the stream has settled: the steady second a chunk of the server's
// arrived, for a tool that times a press against the server's cycle (cycle_phase.h).
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/steady_now.h"

namespace {

constexpr double kRate = 48000;
constexpr unsigned long kFramesPerCallback = 64;
// A callback this long after the one before starts a new chunk: the callbacks that drain one
// chunk follow one another at once, and chunks come at least 5 ms apart.
constexpr double kChunkGap = 0.002;
// The first tone falls some two seconds in: the offset for moments of the steady clock is taken
// from the chunks before this.
constexpr double kEarlySeconds = 4.0;

struct Capture {
    std::vector<float> samples;
    std::size_t frames = 0;
    double stampSum = 0;
    long stamps = 0;
    double lastCallback = 0;
    std::vector<double> chunkOffsets;  // arrival minus the position of the chunk's first sample
    std::vector<std::size_t> chunkStarts;
    std::atomic<std::size_t> chunks{0};  // how many of the chunks above the main thread may read
    std::atomic<bool> overflow{false};
};

int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
             PaStreamCallbackFlags flags, void* user) {
    auto& c = *static_cast<Capture*>(user);
    const double now = steadyNow();
    if (flags & paInputOverflow) c.overflow = true;
    // The first half second settles the stream: its timing is not used.
    if (c.frames > kRate / 2) {
        if (time->inputBufferAdcTime > 0) {
            c.stampSum += time->inputBufferAdcTime - time->currentTime + now - static_cast<double>(c.frames) / kRate;
            ++c.stamps;
        }
        if (now - c.lastCallback > kChunkGap && c.chunkOffsets.size() < c.chunkOffsets.capacity()) {
            c.chunkOffsets.push_back(now - static_cast<double>(c.frames) / kRate);
            c.chunkStarts.push_back(c.frames);
            c.chunks.store(c.chunkOffsets.size(), std::memory_order_release);
        }
    }
    c.lastCallback = now;
    const auto* in = static_cast<const float*>(input);
    for (unsigned long k = 0; k < frames && c.frames < c.samples.size(); ++k) c.samples[c.frames++] = in[k];
    return c.frames < c.samples.size() ? paContinue : paComplete;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Capture c;
    c.samples.resize(static_cast<std::size_t>(std::atof(argv[3]) * kRate));
    c.chunkOffsets.reserve(c.samples.size() / kFramesPerCallback);
    c.chunkStarts.reserve(c.samples.size() / kFramesPerCallback);
    if (Pa_Initialize() != paNoError) return 1;
    PaStreamParameters p{};
    p.device = Pa_GetDefaultInputDevice();
    if (p.device == paNoDevice) return 1;
    p.channelCount = 1;
    p.sampleFormat = paFloat32;
    p.suggestedLatency = Pa_GetDeviceInfo(p.device)->defaultLowInputLatency;
    PaStream* s = nullptr;
    if (Pa_OpenStream(&s, &p, nullptr, kRate, kFramesPerCallback, paNoFlag, callback, &c) != paNoError) return 1;
    Pa_StartStream(s);
    // Tell the caller that recording runs.
    const std::string started = std::string(argv[1]) + ".started";
    if (FILE* f = std::fopen(started.c_str(), "w")) std::fclose(f);
    const std::string stop = std::string(argv[1]) + ".stop";
    bool cycleWritten = false;
    while (Pa_IsStreamActive(s) == 1 && access(stop.c_str(), F_OK) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The vectors were reserved whole, so the chunks published so far stay where they are.
        if (const std::size_t n = c.chunks.load(std::memory_order_acquire); !cycleWritten && n >= 8) {
            // The chunk of the median offset: a held-up callback can look like a chunk's start,
            // early or late, and the tools need only the cycle's phase, not the delay.
            std::vector<std::size_t> order(n);
            for (std::size_t k = 0; k < n; ++k) order[k] = k;
            std::nth_element(order.begin(), order.begin() + static_cast<long>(n / 2), order.end(),
                             [&](std::size_t a, std::size_t b) { return c.chunkOffsets[a] < c.chunkOffsets[b]; });
            const std::size_t m = order[n / 2];
            const double arrived = c.chunkOffsets[m] + static_cast<double>(c.chunkStarts[m]) / kRate;
            const std::string cycle = std::string(argv[1]) + ".cycle";
            const std::string part = cycle + ".part";
            if (FILE* f = std::fopen(part.c_str(), "w")) {
                std::fprintf(f, "%.9f\n", arrived);
                std::fclose(f);
                std::rename(part.c_str(), cycle.c_str());
            }
            cycleWritten = true;
        }
    }
    Pa_AbortStream(s);
    Pa_CloseStream(s);
    Pa_Terminate();
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) return 1;
    std::fwrite(c.samples.data(), sizeof(float), c.frames, f);
    std::fclose(f);

    std::vector<double> sizes;
    for (std::size_t k = 1; k < c.chunkStarts.size(); ++k)
        sizes.push_back(static_cast<double>(c.chunkStarts[k] - c.chunkStarts[k - 1]));
    // The 1st percentile rather than the least: a recorder thread held up in the middle of a
    // chunk would start a false chunk that looks early.
    const double offset = percentile(c.chunkOffsets, 0.01);
    const double spread = (percentile(c.chunkOffsets, 0.99) - offset) * 1000;
    std::vector<double> early;
    for (std::size_t k = 0; k < c.chunkOffsets.size(); ++k)
        if (static_cast<double>(c.chunkStarts[k]) < kEarlySeconds * kRate) early.push_back(c.chunkOffsets[k]);
    FILE* o = std::fopen(argv[2], "w");
    if (o == nullptr) return 1;
    std::fprintf(o, "%.9f %d %.9f %.0f %.3f %.9f\n", offset, c.overflow ? 1 : 0,
                 c.stamps ? c.stampSum / static_cast<double>(c.stamps) : 0.0, percentile(sizes, 0.5), spread,
                 early.empty() ? offset : percentile(early, 0.01));
    std::fclose(o);
    return 0;
}
