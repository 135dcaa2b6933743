#include "harness/recorder.h"

#include <cstdint>
#include <fstream>

#include "harness/wait.h"

namespace e2e {

Recorder::Recorder(const Desktop& desktop) : m_file(desktop.dir() / "monitor.raw") {
    std::filesystem::remove(m_file);
    Environment env = desktop.environment();
    env["PULSE_LATENCY_MSEC"] = "20";  // small pieces, so the file follows the sound closely
    m_sox = ChildProcess({{"sox", "-q", "--buffer", "1024", "-t", "pulseaudio", "ci.monitor", "-t", "raw", "-r",
                           std::to_string(kRate), "-c", "1", "-b", "16", "-e", "signed-integer", m_file.string()},
                          env,
                          (desktop.dir() / "sox.log").string(),
                          -1,
                          {}});
}

Recorder::~Recorder() { m_sox.stop(); }

bool Recorder::waitUntilRecording() {
    return waitUntil([&] {
        std::error_code e;
        return std::filesystem::file_size(m_file, e) > 0 && !e;
    });
}

double Recorder::seconds() const {
    std::error_code e;
    const auto size = std::filesystem::file_size(m_file, e);
    return e ? 0.0 : static_cast<double>(size / 2) / kRate;
}

std::vector<float> Recorder::samples() const {
    std::ifstream in(m_file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        out[i] = static_cast<float>(static_cast<std::int16_t>(lo | (hi << 8))) / 32768.0f;
    }
    return out;
}

}  // namespace e2e
