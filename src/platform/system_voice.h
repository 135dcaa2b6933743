#pragma once
#include <memory>

#include "platform/portaudio_voice.h"
#include "platform/pulse_voice.h"
#include "platform/sound_voice.h"

namespace platform {

// The voice the program uses: the sound server's own protocol when a server runs, which lets a
// note sound some 25 ms after its click while 75 ms and more stay queued against stalls; PortAudio
// straight to the device when none does. A server that goes away after it ran stays the voice:
// it is silent until the server is back (it is looked for again in the background), rather
// than a device opened in the middle of a playback, which the server would own again anyway.
class SystemVoice final : public SoundVoice {
public:
    bool open() override;
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override;
    void startSound(Millis at) override;
    void close() override;
    Millis playoutDelay() const override;
    Millis leadTime() const override;
    void withdraw(Millis from) override;
    Millis withdrawBy() const override;

    bool usesServer() const { return !m_direct; }

private:
    SoundVoice& current();
    PulseVoice m_server;
    PortAudioVoice m_device;
    bool m_opened = false;
    bool m_direct = false;
};

std::unique_ptr<SoundVoice> makeSystemVoice();

}  // namespace platform
