#pragma once
#include <mutex>
#include <vector>

// What the recording stand-in behind the PortAudio calls was given (portaudio_stand_in.cpp).
namespace portaudio_stand_in {

constexpr double kRate = 48000;
constexpr double kLeadSeconds = 0.030;  // from a callback to its buffer's first sample at the DAC

// Every sample of the stream since it started, in order.
std::vector<float> samples();
int streamsOpened();

}  // namespace portaudio_stand_in
