// Without a sound server: each voice is silent and quick, says what failed in one line of its own
// and lets nothing of the sound libraries through, and the player's timing runs as usual. The
// server-protocol voice gives up at once; the device voice may keep the first note waiting for
// its opening, boundedly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <type_traits>

#include "captured_output.h"
#include "real_keying_window.h"
#include "sound/portaudio_voice.h"
#if DITTLEY_HAVE_PULSE
#include "sound/pulse_voice.h"
#endif

namespace {

template <class Voice>
class SilentVoice : public ::testing::Test {};

#if DITTLEY_HAVE_PULSE
using Voices = ::testing::Types<sound::PulseVoice, sound::PortAudioVoice>;
#else
using Voices = ::testing::Types<sound::PortAudioVoice>;
#endif
TYPED_TEST_SUITE(SilentVoice, Voices);

TYPED_TEST(SilentVoice, EveryCallIsSilentQuickAndTheFailureIsSaidInOneLine) {
#if DITTLEY_HAVE_PULSE
    constexpr bool kGivesUpAtOnce = std::is_same_v<TypeParam, sound::PulseVoice>;
#else
    constexpr bool kGivesUpAtOnce = false;
#endif
    qputenv("PULSE_SERVER", "unix:/nonexistent/dittley-test/native");
    CapturedOutput output;
    const double t0 = steadyNow();
    TypeParam voice;
    voice.open();
    if constexpr (kGivesUpAtOnce) {
        EXPECT_FALSE(voice.waitUntilReady(std::chrono::seconds(2)));
        EXPECT_LT(steadyNow() - t0, 0.5);
        EXPECT_TRUE(voice.failed());
        EXPECT_FALSE(voice.everRan());
    }

    RealKeyingWindow w("E", voice);  // a dot, then the closing word space: 585 ms at 20 wpm
    const double p0 = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - p0;
    voice.close();
    const double closing = steadyNow() - p0 - played;
    const QByteArray printed = output.release();

    const QStringList lines = CapturedOutput::linesOf(printed);
    EXPECT_TRUE(CapturedOutput::allSound(lines)) << printed.toStdString();
    if constexpr (kGivesUpAtOnce) {
        ASSERT_EQ(lines.size(), 1) << printed.toStdString();
        EXPECT_TRUE(lines[0].contains("Connection refused")) << printed.toStdString();  // the library's words
    } else {
        EXPECT_LE(lines.size(), 1) << printed.toStdString();  // a device may be there after all
    }
    EXPECT_TRUE(voice.failed() || !voice.ready());
    EXPECT_EQ(w.recorder.notes.size(), 2u);
    const double firstNoteWait = kGivesUpAtOnce ? 0.0 : TypeParam::kOpenWait.count() / 1000.0;
    EXPECT_LT(played, 0.585 + firstNoteWait + 0.1);
    EXPECT_GE(platform::Millis(w.steady.now() - w.recorder.notes[0].at), 585u);  // the rhythm untouched
    EXPECT_LT(closing, 1.2);
}

}  // namespace
