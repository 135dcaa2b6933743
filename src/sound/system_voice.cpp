#include "sound/system_voice.h"

#include "sound/voice_parts.h"

namespace sound {

SystemVoice::SystemVoice(std::function<void()> noSound) : m_noSound(std::move(noSound)) {}

bool SystemVoice::open() {
    if (m_opened) return true;
    m_opened = true;
    if (!m_server.open()) {
        m_direct = true;
        m_device.open();
    }
    return true;
}

// Only at a note, so that a play keeps the voice it began with.
void SystemVoice::choose(double now) {
    if (!m_opened) return;
    // A server that was never reached is an absence, not a loss: the device plays meanwhile.
    if (!m_direct && m_server.failed() && !m_server.everRan()) {
        m_direct = true;
        m_device.open();
    }
    // A server that came up since: between passages the device is let go for it.
    if (m_direct && m_server.ready() && now - m_lastNote >= kPassageGapSeconds) {
        m_device.close();
        m_direct = false;
    }
}

SoundVoice& SystemVoice::current() { return m_direct ? static_cast<SoundVoice&>(m_device) : m_server; }

void SystemVoice::setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) {
    const double now = voice_parts::steadySeconds();
    choose(now);
    if (!m_direct) m_server.setVoiceSound(voice, hzFixed16, counts);  // the first note waits for the server
    choose(now);  // a server found absent meanwhile hands over to the device
    if (m_direct) m_device.setVoiceSound(voice, hzFixed16, counts);  // the first note waits for the device
    m_lastNote = now;
    if (m_opened && m_direct && m_device.failed() && m_server.failed() && !m_told) {
        m_told = true;
        if (m_noSound) m_noSound();
    }
}

void SystemVoice::startSound(Millis at) { current().startSound(at); }

void SystemVoice::close() {
    m_server.close();
    m_device.close();
    m_opened = false;
    m_direct = false;
    m_lastNote = -1e9;
}

Millis SystemVoice::playoutDelay() const {
    return m_direct ? m_device.playoutDelay() : m_server.playoutDelay();
}

Millis SystemVoice::leadTime() const { return m_direct ? m_device.leadTime() : m_server.leadTime(); }

void SystemVoice::withdraw(Millis from) { current().withdraw(from); }

Millis SystemVoice::withdrawBy() const { return m_direct ? m_device.withdrawBy() : m_server.withdrawBy(); }

std::unique_ptr<SoundVoice> makeSystemVoice(std::function<void()> noSound) {
    return std::make_unique<SystemVoice>(std::move(noSound));
}

}  // namespace sound
