/*
 * Turns a recorded signal into tones, a frequency fit, text and spectral levels, and builds ideal
 * signals and timings to hold them against. The chain starts at analyticSignal: its magnitude is
 * the envelope, plateauLevel sets the thresholds from that, and findTones yields the tones that
 * fitFrequency and decode take. Tone times stay in fractional samples, so fitFrequency needs the
 * rate as well as the same analytic signal the tones came from. The spectral chain is separate:
 * powerSpectrum feeds the band functions, which work out the bin width from the spectrum's size.
 * The only state kept between calls is the letter map in decode.
 */
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/code_table.h"
#include "engine/timing.h"

namespace bench {

namespace {

constexpr double kPi = std::numbers::pi;

// Transforms in place by radix-2 steps, so the length must be a power of two; analyticSignal pads
// to one, and powerSpectrum relies on its caller's segment. Only the inverse divides by n, so
// forward then inverse gives the input back.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
    const std::size_t n = a.size();
    // j counts with its bits reversed: for n = 8 it runs 4, 2, 6, 1 while i runs 1, 2, 3, 4.
    // Swapping only when i < j moves each pair once; without that test the second visit would undo
    // the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each stage joins neighbouring transforms of len / 2 into transforms of len, which works only
    // on the bit-reversed order made above.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * kPi / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                // Recompute the twiddle now and then: the running product drifts on long transforms.
                if ((k & 63) == 0) w = std::polar(1.0, angle * static_cast<double>(k));
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (auto& v : a) v /= static_cast<double>(n);
}

// Where the envelope crosses `level` between samples i-1 and i, by linear interpolation.
double crossing(const std::vector<double>& e, std::size_t i, double level) {
    const double a = e[i - 1], b = e[i];
    // With samples 0.4 and 0.6 at indices 9 and 10, level 0.5 gives 9.5. Equal samples would
    // divide by zero, so they give the earlier index.
    return static_cast<double>(i - 1) + (b == a ? 0.0 : (level - a) / (b - a));
}

// Brings an angle to the nearest equivalent within -pi to pi: 3.5 becomes about -2.78.
double wrap(double a) { return std::remainder(a, 2 * kPi); }

}  // namespace

std::vector<std::complex<double>> analyticSignal(const Signal& x) {
    std::size_t n = 1;
    while (n < x.size()) n <<= 1;
    // The padding beyond the recording is zeros; it is cut off again after the inverse transform.
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    fft(a, false);
    // Doubling the positive frequencies makes up for the negative ones cleared next, so the real
    // part stays the input. Bins 0 and n / 2 have no separate mirror image and keep their value.
    for (std::size_t k = 1; k < n / 2; ++k) a[k] *= 2.0;
    for (std::size_t k = n / 2 + 1; k < n; ++k) a[k] = 0;
    fft(a, true);
    a.resize(x.size());
    return a;
}

std::vector<double> magnitude(const std::vector<std::complex<double>>& z) {
    std::vector<double> m(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) m[i] = std::abs(z[i]);
    return m;
}

double plateauLevel(const std::vector<double>& envelope) {
    if (envelope.empty()) return 0;
    const double top = *std::max_element(envelope.begin(), envelope.end());
    std::vector<double> high;
    for (const double v : envelope)
        if (v > top / 2) high.push_back(v);
    if (high.empty()) return 0;  // silence throughout: no plateau, so no tones
    // Only the middle element has to be in place, so a full sort is not needed. For an even count
    // this takes the upper of the two middle values.
    std::nth_element(high.begin(), high.begin() + static_cast<long>(high.size() / 2), high.end());
    return high[high.size() / 2];
}

// Walks the envelope from one upward half-level crossing to the next. A dip below half the plateau
// ends a tone, and the recovery starts another; a shallower dip stays inside the tone and shows in
// its lowest level.
std::vector<Tone> findTones(const std::vector<double>& e, double plateau) {
    std::vector<Tone> tones;
    if (plateau <= 0) return tones;
    const double half = plateau / 2, lo = 0.1 * plateau, hi = 0.9 * plateau;
    std::size_t i = 1;
    while (i < e.size()) {
        if (!(e[i - 1] < half && e[i] >= half)) {
            ++i;
            continue;
        }
        Tone t;
        t.on = crossing(e, i, half);
        // a backs up to the 10 % crossing and stops at 1, because crossing reads the sample before
        // it. b then runs forward to the first sample at 90 %, and c from there to the first one
        // below half.
        std::size_t a = i;
        while (a > 1 && e[a - 1] >= lo) --a;
        const double t10 = a > 0 ? crossing(e, a, lo) : 0.0;
        std::size_t b = i;
        while (b < e.size() && e[b] < hi) ++b;
        std::size_t c = b;
        while (c < e.size() && e[c] >= half) ++c;
        if (c >= e.size()) break;  // cut off by the end of the recording
        t.off = crossing(e, c, half);
        std::size_t d = c;
        while (d > b && e[d - 1] < hi) --d;  // last sample at 90 % before the fall
        std::size_t f = c;
        while (f < e.size() && e[f] >= lo) ++f;
        if (b < e.size()) t.rise = crossing(e, b, hi) - t10;
        // If the recording ends before the level is down to 10 %, fall keeps its 0 while the tone
        // still counts.
        if (f < e.size() && d > 0) t.fall = crossing(e, f, lo) - crossing(e, d, hi);
        t.lowest = 1e9;
        for (std::size_t k = b; k < d; ++k) t.lowest = std::min(t.lowest, e[k] / plateau);
        if (d <= b) t.lowest = e[b] / plateau;
        tones.push_back(t);
        // e[c] is already below half, so the next pair to test is c and c + 1; a tone starting
        // right there is still found.
        i = c + 1;
    }
    return tones;
}

FrequencyFit fitFrequency(const std::vector<std::complex<double>>& z, const std::vector<Tone>& tones, double rate) {
    FrequencyFit fit;
    if (tones.empty()) return fit;
    // Per tone: the slope of the unwrapped phase over its steady part.
    struct Point { double t; double phase; };
    std::vector<Point> mids;
    double sumHz = 0;
    int counted = 0;
    for (const Tone& t : tones) {
        // Leaves out 4 ms next to each half-level crossing, 192 samples at 48 kHz, to keep the
        // edges out of the phase fit. Tones with eight samples or fewer left are skipped.
        const auto from = static_cast<std::size_t>(t.on + 0.004 * rate), to = static_cast<std::size_t>(t.off - 0.004 * rate);
        if (to <= from + 8) continue;
        double prev = std::arg(z[from]), unwrapped = prev, st = 0, sp = 0, stt = 0, stp = 0;
        const double n = static_cast<double>(to - from);
        for (std::size_t k = from; k < to; ++k) {
            const double p = std::arg(z[k]);
            // Adding wrapped differences removes the jumps at pi; it holds while the phase moves
            // less than half a turn per sample.
            unwrapped += wrap(p - prev);
            prev = p;
            const double tt = static_cast<double>(k - from);
            st += tt; sp += unwrapped; stt += tt * tt; stp += tt * unwrapped;
        }
        const double slope = (n * stp - st * sp) / (n * stt - st * st);
        // The least-squares slope is in radians per sample: about 0.0785 at 48 kHz is 600 Hz.
        sumHz += slope * rate / (2 * kPi);
        ++counted;
        const std::size_t mid = (from + to) / 2;
        mids.push_back({static_cast<double>(mid) / rate, std::arg(z[mid])});
    }
    if (counted == 0) return fit;
    const double hz0 = sumHz / counted;
    // All tones against one sine: unwrap each tone's phase against the first tone's sine at the
    // per-tone frequency, then fit one line through all of them.
    std::vector<double> unwrapped(mids.size());
    for (std::size_t k = 0; k < mids.size(); ++k) {
        // The wrap picks the whole turn nearest the prediction. That is the right turn only while
        // the error of hz0 times the elapsed time stays under half a turn: 0.01 Hz over 10 s is a
        // tenth of one.
        const double predicted = mids[0].phase + 2 * kPi * hz0 * (mids[k].t - mids[0].t);
        unwrapped[k] = predicted + wrap(mids[k].phase - predicted);
    }
    double st = 0, sp = 0, stt = 0, stp = 0;
    const double n = static_cast<double>(mids.size());
    for (std::size_t k = 0; k < mids.size(); ++k) {
        const double t = mids[k].t - mids[0].t;
        st += t; sp += unwrapped[k]; stt += t * t; stp += t * unwrapped[k];
    }
    const double det = n * stt - st * st;
    // A single tone gives no line through several points, so the per-tone frequency stands and the
    // phase error comes out as 0.
    const double slope = mids.size() > 1 && det > 0 ? (n * stp - st * sp) / det : 2 * kPi * hz0;
    const double icpt = (sp - slope * st) / n;
    fit.hz = mids.size() > 1 ? slope / (2 * kPi) : hz0;
    for (std::size_t k = 0; k < mids.size(); ++k)
        fit.worstPhaseError = std::max(fit.worstPhaseError, std::abs(wrap(unwrapped[k] - (icpt + slope * (mids[k].t - mids[0].t)))));
    return fit;
}

// Segment must be a power of two, at least 2. The segments are summed without dividing by their
// number, which cancels in the ratios taken below. Samples after the last whole segment are
// unused, and a signal shorter than one segment gives all zeros.
std::vector<double> powerSpectrum(const Signal& x, std::size_t segment) {
    std::vector<double> sum(segment / 2 + 1, 0.0);
    std::vector<double> window(segment);
    for (std::size_t i = 0; i < segment; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(segment));
    std::vector<std::complex<double>> buf(segment);
    for (std::size_t at = 0; at + segment <= x.size(); at += segment / 2) {
        for (std::size_t i = 0; i < segment; ++i) buf[i] = x[at + i] * window[i];
        fft(buf, false);
        for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += std::norm(buf[k]);
    }
    return sum;
}

namespace {
double bandPower(const std::vector<double>& s, double rate, double centreHz, double halfWidthHz) {
    // The spectrum holds segment / 2 + 1 bins, so this equals rate / segment. With 2049 bins at 48
    // kHz a bin is about 11.72 Hz, and 600 +- 25 Hz takes in bins 50 to 53.
    const double binHz = rate / (2.0 * static_cast<double>(s.size() - 1));
    const auto lo = static_cast<long>(std::ceil((centreHz - halfWidthHz) / binHz));
    const auto hi = static_cast<long>(std::floor((centreHz + halfWidthHz) / binHz));
    double p = 0;
    for (long k = std::max(lo, 0L); k <= hi && k < static_cast<long>(s.size()); ++k) p += s[static_cast<std::size_t>(k)];
    return p;
}
}  // namespace

double bandLevelDbc(const std::vector<double>& s, double rate, double carrierHz, double offsetHz, double halfWidthHz) {
    return 10 * std::log10(bandPower(s, rate, carrierHz + offsetHz, halfWidthHz) / bandPower(s, rate, carrierHz, halfWidthHz));
}

double strongestBeyondDbc(const std::vector<double>& s, double rate, double carrierHz, double fromHz, double toHz,
                          double halfWidthHz) {
    // Also the floor of the result: a band without power has a level of minus infinity, which
    // never replaces it.
    double worst = -400;
    const double binHz = rate / (2.0 * static_cast<double>(s.size() - 1));
    for (double off = fromHz; off <= toHz; off += binHz) {
        worst = std::max(worst, bandLevelDbc(s, rate, carrierHz, off, halfWidthHz));
        // The lower side drops out once its band would reach 0 Hz.
        if (carrierHz - off - halfWidthHz > 0) worst = std::max(worst, bandLevelDbc(s, rate, carrierHz, -off, halfWidthHz));
    }
    return worst;
}

Signal idealKeying(const std::vector<KeyedNote>& notes, double hz, double rate, std::size_t length, double amplitude) {
    Signal x(length, 0.0f);
    const double ramp = 0.005;
    for (const KeyedNote& n : notes) {
        const auto from = static_cast<std::size_t>(std::max(0.0, (n.start - ramp / 2) * rate));
        const auto to = std::min(length, static_cast<std::size_t>((n.end + ramp / 2) * rate) + 1);
        for (std::size_t i = from; i < to; ++i) {
            const double t = static_cast<double>(i) / rate;
            double g = 1;
            // The gain is one half exactly at the nominal start, which is where findTones measures
            // an edge.
            if (t < n.start + ramp / 2) g = 0.5 - 0.5 * std::cos(kPi * std::clamp((t - (n.start - ramp / 2)) / ramp, 0.0, 1.0));
            // The smaller gain wins, so a note too short for both ramps never jumps between them.
            if (t > n.end - ramp / 2) g = std::min(g, 0.5 + 0.5 * std::cos(kPi * std::clamp((t - (n.end - ramp / 2)) / ramp, 0.0, 1.0)));
            // The sine runs on the time since the start of the signal, not of the note, so all
            // notes share one phase. Where notes overlap, the later one overwrites.
            x[i] = static_cast<float>(amplitude * g * std::sin(2 * kPi * hz * t));
        }
    }
    return x;
}

std::vector<std::pair<double, double>> idealRhythm(const std::u32string& text, int dotLength) {
    std::vector<std::pair<double, double>> edges;
    if (dotLength <= 0) return edges;
    engine::CodeTable table;
    table.build();
    const auto t = engine::Timing::fromDotLength(static_cast<std::int16_t>(dotLength));
    double at = 0;
    // The added blank is looked up like any character, which puts the closing word space in the
    // list.
    const std::u32string played = text + U' ';
    for (const char32_t c : played) {
        for (const char element : table.lookup(c)) {
            if (element == '.') {
                // Lengths are in 3 ms counts and waits in milliseconds: 20 counts end the element
                // 0.06 s after its start. The wait runs from this start to the next element's, so
                // the length is not added to it.
                edges.emplace_back(at, at + t.DotLength * 0.003);
                at += t.DotWait / 1000.0;
            } else if (element == '-') {
                edges.emplace_back(at, at + t.DashLength * 0.003);
                at += t.DashWait / 1000.0;
            } else {
                edges.emplace_back(at, at);
                at += t.RestWait / 1000.0;
            }
        }
        at += t.LetterWait / 1000.0;
    }
    return edges;
}

// The shortest tone is the unit, so the tones must include a dot; dashes alone would read as dots.
std::string decode(const std::vector<Tone>& tones) {
    if (tones.empty()) return {};
    static const std::map<std::string, char> letters = [] {
        engine::CodeTable table;
        table.build();
        std::map<std::string, char> m;
        for (int c = 33; c < 127; ++c) {
            const std::string code = table.lookup(static_cast<char32_t>(c));
            // Codes with anything but dots and dashes are left out. When characters share a code,
            // emplace keeps the first, the one with the lowest character value.
            if (!code.empty() && code.find_first_not_of(".-") == std::string::npos) m.emplace(code, static_cast<char>(c));
        }
        return m;
    }();
    double unit = tones[0].off - tones[0].on;
    for (const Tone& t : tones) unit = std::min(unit, t.off - t.on);
    std::string text, code;
    auto flush = [&] {
        if (code.empty()) return;
        const auto it = letters.find(code);
        text += it == letters.end() ? '?' : it->second;
        code.clear();
    };
    for (std::size_t k = 0; k < tones.size(); ++k) {
        if (k > 0) {
            // Gaps are measured in units: one of 3 ends the letter, one of 10 also adds a blank.
            // The flush comes first so that the blank follows its letter.
            const double gap = (tones[k].on - tones[k - 1].off) / unit;
            if (gap > 2.5) flush();
            if (gap > 9) text += ' ';
        }
        code += (tones[k].off - tones[k].on) / unit > 2 ? '-' : '.';
    }
    // No gap follows the last tone, so its letter is still pending here.
    flush();
    return text;
}

}  // namespace bench
