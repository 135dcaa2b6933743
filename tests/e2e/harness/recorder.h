#pragma once
#include <filesystem>
#include <vector>

#include "harness/child_process.h"
#include "harness/desktop.h"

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
    std::vector<float> samples() const;
    double seconds() const;

private:
    std::filesystem::path m_file;
    ChildProcess m_sox;
};

}  // namespace e2e
