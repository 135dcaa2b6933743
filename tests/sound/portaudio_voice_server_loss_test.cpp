// The sound server goes away in the middle of a playback (run through with_pulse.sh).
#include "sound/portaudio_voice.h"
#include "voice_checks.h"

namespace {

TEST(PortAudioVoice, TheServerStoppedMidPlaybackLeavesThePlayerOnTimeAndResponsive) {
    voice_checks::expectServerLossLeavesPlayerOnTime<sound::PortAudioVoice>();
}

}  // namespace
