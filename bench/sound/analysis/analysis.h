#pragma once
// Measurements on recorded keyed tones: the envelope and its edges, the frequency and phase,
// the spectrum around the carrier, and the text that the tones spell.
#include <complex>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Signal = std::vector<float>;

// The analytic signal (the signal plus i times its Hilbert transform), by FFT over the whole
// recording: its magnitude is the envelope with no smoothing, its angle the tone's phase.
std::vector<std::complex<double>> analyticSignal(const Signal& x);
std::vector<double> magnitude(const std::vector<std::complex<double>>& z);

// One tone found in an envelope; times in samples (fractional), levels relative to the plateau.
struct Tone {
    double on = 0;    // rising half-amplitude crossing
    double off = 0;   // falling half-amplitude crossing
    double rise = 0;  // 10-90 % of the rise, samples
    double fall = 0;  // 90-10 % of the fall, samples
    double lowest = 0;  // lowest level between the 90 % points: a dropout shows here
};

// The level tones hold in the envelope: the median of the samples above half the maximum.
double plateauLevel(const std::vector<double>& envelope);
std::vector<Tone> findTones(const std::vector<double>& envelope, double plateau);

// One sine through all tones: its frequency, and how far (radians) any tone's phase strays from
// it. A tone that restarted its own oscillator strays by up to pi.
struct FrequencyFit {
    double hz = 0;
    double worstPhaseError = 0;
};
FrequencyFit fitFrequency(const std::vector<std::complex<double>>& analytic, const std::vector<Tone>& tones,
                          double rate);

// Averaged power spectrum (Hann windows, half overlap): bin k is at k * rate / segment.
std::vector<double> powerSpectrum(const Signal& x, std::size_t segment);
// Power in a band of +-halfWidth Hz around carrier + offset, relative to the power in the same
// band around the carrier, in dB.
double bandLevelDbc(const std::vector<double>& spectrum, double rate, double carrierHz, double offsetHz,
                    double halfWidthHz);
// The strongest such band level at offsets of at least `fromHz` on either side, up to `toHz`.
double strongestBeyondDbc(const std::vector<double>& spectrum, double rate, double carrierHz, double fromHz,
                          double toHz, double halfWidthHz);

// Element lengths of one keyed note for the ideal reference: nominal start and end in seconds.
struct KeyedNote {
    double start;
    double end;
};
// Ideal keying of a steady sine: 5 ms raised-cosine edges centred on each nominal edge.
Signal idealKeying(const std::vector<KeyedNote>& notes, double hz, double rate, std::size_t length, double amplitude);

// Where standard keying of `text` at dot length u (3 ms counts) puts each element's edges, in
// seconds from the first element: one entry per element, rests included (their two edges are
// the same moment), as a player sends them, with the word space it plays after the last character.
std::vector<std::pair<double, double>> idealRhythm(const std::u32string& text, int dotLength);

// The text the tones spell, with a blank for each word gap: dots and dashes by their length
// against the shortest tone, gaps against the same unit.
std::string decode(const std::vector<Tone>& tones);

}  // namespace bench
