#pragma once
#include <portaudio.h>

#include <vector>

// What the recording stand-in behind the PortAudio calls was given (portaudio_stand_in.cpp).
namespace portaudio_stand_in {

constexpr double kRate = 48000;
constexpr double kLeadSeconds = 0.030;  // from a callback to its buffer's first sample at the DAC

// Every sample of the stream since it started, in order.
std::vector<float> samples();
int streamsOpened();
// The host API of the device the last stream was opened on.
PaHostApiTypeId openedHostApi();
// From now on, a stream on a device of this host API cannot be opened (a busy or broken driver).
void refuse(PaHostApiTypeId hostApi);

}  // namespace portaudio_stand_in
