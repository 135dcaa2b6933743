#pragma once
#include <functional>
#include <memory>

#include "sound/portaudio_voice.h"
#include "sound/pulse_voice.h"
#include "sound/sound_voice.h"

namespace sound {

// The voice the program uses: the sound server's own protocol when a server runs, which lets a
// note sound soon after its click while the queue in the server rides out stalls (PulseVoice);
// PortAudio straight to the device when none does. A server that goes away after it ran stays the voice:
// it is silent until the server is back (it is looked for again in the background), rather
// than a device opened in the middle of a playback, which the server would own again anyway.
// A server not there at the start is looked for all along: once it is ready the voice moves to
// it between passages, since a desktop's server will want the device.
class SystemVoice final : public SoundVoice {
public:
    // `noSound` is called once, on the player's thread, when neither a server nor a device can
    // be reached: the user is told that the Morse is shown but not heard.
    explicit SystemVoice(std::function<void()> noSound = {});

    bool open() override;
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override;
    void startSound(Millis at) override;
    void close() override;
    Millis playoutDelay() const override;
    Millis leadTime() const override;
    void withdraw(Millis from) override;
    Millis withdrawBy() const override;

    bool usesServer() const { return !m_direct; }

    // No note is handed over for this long within a play (at 5 wpm a word space and its letter
    // wait are 2 s): a longer silence is between passages, where the voice may change.
    static constexpr double kPassageGapSeconds = 2.5;

private:
    void choose(double now);
    SoundVoice& current();
    PulseVoice m_server;
    PortAudioVoice m_device;
    std::function<void()> m_noSound;
    double m_lastNote = -1e9;  // steady seconds at which the last note was handed over
    bool m_opened = false;
    bool m_direct = false;
    bool m_told = false;
};

std::unique_ptr<SoundVoice> makeSystemVoice(std::function<void()> noSound = {});

}  // namespace sound
