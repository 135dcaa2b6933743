// The sound server goes away in the middle of a playback (run through with_pulse.sh).
#include "platform/pulse_voice.h"
#include "voice_checks.h"

namespace {

TEST(PulseVoice, TheServerStoppedMidPlaybackLeavesThePlayerOnTimeAndResponsive) {
    voice_checks::expectServerLossLeavesPlayerOnTime<platform::PulseVoice>();
}

}  // namespace
