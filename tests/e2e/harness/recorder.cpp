/*
 * Lets sox write the monitor's sound to a raw file and decodes that file piece by piece while it
 * grows. The file's length alone tells the time recorded; tones() first takes in the new bytes,
 * then searches all samples gathered so far.
 */
#include "harness/recorder.h"

#include <cstdint>
#include <fstream>

#include <unistd.h>

#include "harness/wait.h"

namespace e2e {

Recorder::Recorder(const Desktop& desktop) : m_file(desktop.dir() / "monitor.raw") {
    // A file left by an earlier recorder on this desktop would end waitUntilRecording() before sox
    // has written anything.
    std::filesystem::remove(m_file);
    Environment env = desktop.environment();
    env["PULSE_LATENCY_MSEC"] = "20";  // small pieces, so the file follows the sound closely
    m_sox = ChildProcess({{"sox", "-q", "--buffer", "1024", "-t", "pulseaudio", "ci.monitor", "-t", "raw", "-r",
                           std::to_string(kRate), "-c", "1", "-b", "16", "-e", "signed-integer", m_file.string()},
                          env,
                          (desktop.dir() / "sox.log").string(),
                          -1,
                          {}});
    // A desktop's recorder runs at real-time priority, as its server does (only root may).
    if (geteuid() == 0) runCommand({"chrt", "-a", "-f", "-p", "20", std::to_string(m_sox.pid())}, env);
}

Recorder::~Recorder() { m_sox.stop(); }

bool Recorder::waitUntilRecording() {
    return waitUntil([&] {
        std::error_code e;
        // On failure file_size returns the largest value, which is above zero, so the error code
        // must be checked too.
        return std::filesystem::file_size(m_file, e) > 0 && !e;
    });
}

double Recorder::seconds() const {
    std::error_code e;
    const auto size = std::filesystem::file_size(m_file, e);
    // Two bytes a sample: 96000 bytes are one second.
    return e ? 0.0 : static_cast<double>(size / 2) / kRate;
}

void Recorder::readNew() {
    std::ifstream in(m_file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(m_read));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t whole = bytes.size() / 2 * 2;  // a sample may be half written
    for (std::size_t i = 0; i < whole; i += 2) {
        const auto lo = static_cast<std::uint8_t>(bytes[i]);
        const auto hi = static_cast<std::uint8_t>(bytes[i + 1]);
        m_samples.push_back(static_cast<float>(static_cast<std::int16_t>(lo | (hi << 8))) / 32768.0f);
    }
    // Of 9 new bytes 8 are counted; the ninth is read again next time, with its other half.
    m_read += whole;
    // Peaks cover full milliseconds (48 samples) only, so their number is the millisecond to go on
    // from.
    const auto more = millisecondPeaks(m_samples, kRate, m_peaks.size());
    m_peaks.insert(m_peaks.end(), more.begin(), more.end());
}

std::vector<HeardTone> Recorder::tones() {
    readNew();
    return findTones(m_peaks, m_samples, kRate);
}

}  // namespace e2e
