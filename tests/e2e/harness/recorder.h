#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "harness/child_process.h"
#include "harness/desktop.h"
#include "harness/morse_ear.h"

namespace e2e {

// Records the null sink's monitor, from construction until destruction, into a raw file that
// can be read at any time while it grows (16-bit mono).
class Recorder {
public:
    static constexpr int kRate = 48000;

    explicit Recorder(const Desktop& desktop);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The recording has begun: sound played from now on is on it.
    bool waitUntilRecording();
    double seconds() const;
    // The tones recorded so far. Reads only what was added since the last call, so it can be
    // asked again and again while the program plays.
    std::vector<HeardTone> tones();

private:
    void readNew();

    std::filesystem::path m_file;
    ChildProcess m_sox;
    std::uintmax_t m_read = 0;
    std::vector<float> m_samples;
    std::vector<float> m_peaks;
};

}  // namespace e2e
