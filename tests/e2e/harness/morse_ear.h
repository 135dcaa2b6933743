#pragma once
#include <string>
#include <vector>

namespace e2e {

// One tone heard in a recording: its half-amplitude edges and its pitch.
struct HeardTone {
    double onMs = 0;
    double offMs = 0;
    double hz = 0;
    int dropouts = 0;  // moments of silence inside the tone
    double lengthMs() const { return offMs - onMs; }
};

// The loudest sample of each millisecond: the envelope the tones are found in.
std::vector<float> millisecondPeaks(const std::vector<float>& samples, int rate, std::size_t fromMs = 0);
// Tones of a recording, from its samples and their millisecond peaks; a tone still sounding
// at the end of the recording is left out.
std::vector<HeardTone> findTones(const std::vector<float>& peaks, const std::vector<float>& samples, int rate);

struct HeardCharacter {
    std::string code;  // "." and "-"
    char character = '?';  // what the code stands for; '?' if nothing
    double startMs = 0;
    double endMs = 0;
};

// What a listener makes of the tones, knowing the length of one unit (a dot) in ms: a dash is
// three units, elements of one character are one unit apart, characters several, words more.
struct Hearing {
    std::vector<HeardTone> tones;
    std::vector<HeardCharacter> characters;
    double unitMs = 0;
    // The characters, one blank at every gap of a word space or longer.
    std::string text() const;
    // The characters only, without blanks.
    std::string letters() const;
    // Why this is not a clean recording of keyed elements, or "" if it is: every tone one or
    // three units long and none interrupted by a dropout of the sound stream.
    std::string garbled() const;
    // Tone by tone, for failure messages: "171(1) 57 171 ...", lengths and gaps in ms and, in
    // brackets, dropouts inside a tone.
    std::string timing() const;
};
Hearing hear(const std::vector<HeardTone>& tones, double unitMs);

// What a listener should hear when the program plays `text`: each character that has a code
// as the character its code stands for, blanks for word spaces (runs of blanks and characters
// without a sound collapse into one; none at either end). Uses the program's own code table.
std::string expectedHearing(const std::string& text);

// The typical pitch and lengths of the dots and of the dashes, for speed and tone checks.
struct Keying {
    double hz = 0;
    double dotMs = 0;
    double dashMs = 0;
};
Keying measure(const Hearing& hearing);

}  // namespace e2e
