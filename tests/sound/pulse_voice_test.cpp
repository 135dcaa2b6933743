// The server-protocol voice through a private sound server (with_pulse.sh), heard at its monitor.
#include <unistd.h>

#include <cstdlib>

#include "sound/pulse_voice.h"
#include "voice_checks.h"

namespace {

TEST(PulseVoice, PlaysEAsOneToneOfTheRightFrequencyAndLength) {
    voice_checks::expectOneRightE<sound::PulseVoice>();
}

TEST(PulseVoice, APassageDecodesBackWithItsElementLengths) {
    const auto take = voice_checks::expectPassageDecodesBack<sound::PulseVoice>();
    // The first note, handed over at its moment, is due well inside the 0.1 s already queued and
    // went in by rewriting queued sound: the path that gives a click its tone within some 25 ms.
    // The later ones come the player's lead early, and some land beyond what is queued yet.
    EXPECT_GE(take.stats.rewrites, 1u);
    EXPECT_LE(take.stats.rewrites, take.stats.notes);
}

TEST(PulseVoice, AStallBeforeANoteAfterAWordSpaceMovesNothing) {
    voice_checks::expectAStallBeforeANoteAfterAWordSpaceMovesNothing<sound::PulseVoice>();
}

TEST(PulseVoice, NotesTakenBackLeaveNoTrace) {
    voice_checks::expectNotesTakenBackLeaveNoTrace<sound::PulseVoice>();
}

TEST(PulseVoice, ANoteSoundsSoonAfterItsStampWhileMuchStaysQueued) {
    sound::PulseVoice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
    EXPECT_GT(voice.totalDelayMs(), 2.5);  // at least half a rise
    // A server that takes a quantum at a time costs at most that quantum more.
    const char* quantum = std::getenv("DITTLEY_PW_QUANTUM");
    const double quantumMs = quantum != nullptr ? std::atof(quantum) / 48.0 : 0.0;
    EXPECT_LT(voice.totalDelayMs(), 30.0 + quantumMs);
    EXPECT_GE(voice.playoutDelay(), 1u);  // the player's own slack
    // Its audio thread runs before ordinary work where the system allows it, as the tests' root does.
    if (geteuid() == 0) {
        EXPECT_TRUE(voice.stats().realtime);
    }
}

}  // namespace
