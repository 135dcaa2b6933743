// The end-to-end suite's listener as a command, for recordings made outside the suite (the
// Windows program under Wine): reads 16-bit mono samples and prints what it hears.
//   dittley_morse_decode <raw s16le file> <rate> <unit ms>
// Prints "text=", "garbled=", "dot_ms=", "dash_ms=" and "hz=" lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "harness/morse_ear.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <raw s16le file> <rate> <unit ms>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<float>(static_cast<std::int16_t>(low | (high << 8))) / 32768.0f;
    }
    const int rate = std::atoi(argv[2]);
    const double unitMs = std::atof(argv[3]);
    const auto peaks = e2e::millisecondPeaks(samples, rate);
    const e2e::Hearing hearing = e2e::hear(e2e::findTones(peaks, samples, rate), unitMs);
    const e2e::Keying keying = e2e::measure(hearing);
    std::printf("text=%s\ngarbled=%s\ndot_ms=%.1f\ndash_ms=%.1f\nhz=%.1f\ntiming=%s\n", hearing.text().c_str(),
                hearing.garbled().c_str(), keying.dotMs, keying.dashMs, keying.hz, hearing.timing().c_str());
    return 0;
}
