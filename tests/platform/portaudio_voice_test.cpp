// The PortAudio voice through a private sound server (with_pulse.sh), heard at its monitor.
#include "platform/portaudio_voice.h"
#include "voice_checks.h"

namespace {

TEST(PortAudioVoice, PlaysEAsOneToneOfTheRightFrequencyAndLength) {
    voice_checks::expectOneRightE<platform::PortAudioVoice>();
}

TEST(PortAudioVoice, APassageDecodesBackWithItsElementLengths) {
    voice_checks::expectPassageDecodesBack<platform::PortAudioVoice>();
}

TEST(PortAudioVoice, NotesTakenBackLeaveNoTrace) {
    voice_checks::expectNotesTakenBackLeaveNoTrace<platform::PortAudioVoice>();
}

}  // namespace
