// The PortAudio voice through a private sound server (with_pulse.sh), heard at its monitor.
#include "sound/portaudio_voice.h"
#include "voice_checks.h"

namespace {

TEST(PortAudioVoice, PlaysEAsOneToneOfTheRightFrequencyAndLength) {
    voice_checks::expectOneRightE<sound::PortAudioVoice>();
}

TEST(PortAudioVoice, APassageDecodesBackWithItsElementLengths) {
    voice_checks::expectPassageDecodesBack<sound::PortAudioVoice>();
}

TEST(PortAudioVoice, NotesTakenBackLeaveNoTrace) {
    voice_checks::expectNotesTakenBackLeaveNoTrace<sound::PortAudioVoice>();
}

}  // namespace
