#include "platform/system_voice.h"

namespace platform {

bool SystemVoice::open() {
    if (m_opened) return true;
    m_opened = true;
    if (!m_server.open()) {
        m_direct = true;
        m_device.open();
    }
    return true;
}

SoundVoice& SystemVoice::current() {
    // A server that was never reached is an absence, not a loss: go to the device instead.
    if (m_opened && !m_direct && m_server.failed() && !m_server.everRan()) {
        m_direct = true;
        m_server.close();
        m_device.open();
    }
    return m_direct ? static_cast<SoundVoice&>(m_device) : m_server;
}

void SystemVoice::setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) {
    if (!m_direct) m_server.setVoiceSound(voice, hzFixed16, counts);  // the first note waits for the server
    current();  // a server found absent meanwhile hands over to the device
    if (m_direct) m_device.setVoiceSound(voice, hzFixed16, counts);
}

void SystemVoice::startSound(Millis at) { current().startSound(at); }

void SystemVoice::close() {
    m_server.close();
    m_device.close();
    m_opened = false;
    m_direct = false;
}

Millis SystemVoice::playoutDelay() const {
    return m_direct ? m_device.playoutDelay() : m_server.playoutDelay();
}

Millis SystemVoice::leadTime() const { return m_direct ? m_device.leadTime() : m_server.leadTime(); }

void SystemVoice::withdraw(Millis from) { current().withdraw(from); }

Millis SystemVoice::withdrawBy() const { return m_direct ? m_device.withdrawBy() : m_server.withdrawBy(); }

std::unique_ptr<SoundVoice> makeSystemVoice() { return std::make_unique<SystemVoice>(); }

}  // namespace platform
