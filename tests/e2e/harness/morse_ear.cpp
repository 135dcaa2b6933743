#include "harness/morse_ear.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/code_table.h"

namespace e2e {

namespace {

constexpr int kBlockMs = 1;
constexpr int kSpreadBlocks = 2;   // the envelope holds each peak 2 ms either side: longer than
                                   // half a period of the lowest tone (333 Hz)
constexpr double kFloor = 0.01;    // anything quieter is silence
constexpr double kEdgeTrimMs = 8;  // pitch is measured away from the raised-cosine edges
// Longest silence inside a tone that still counts as one tone. The shortest real gap, one
// unit at 20 wpm, is 39 ms (35 in the spread envelope).
constexpr std::size_t kDropoutMs = 12;

const std::map<std::string, char>& characterOfCode() {
    static const std::map<std::string, char> map = [] {
        const engine::CodeTable table = engine::CodeTable::built();
        std::map<std::string, char> m;
        // Digits and capitals come before small letters, so a code names its capital.
        for (int c : {13}) m.emplace(table.lookup(static_cast<char32_t>(c)), static_cast<char>(c));
        for (int c = 33; c < 127; ++c) {
            const std::string& code = table.lookup(static_cast<char32_t>(c));
            if (!code.empty()) m.emplace(code, static_cast<char>(c));
        }
        return m;
    }();
    return map;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// From the typical period between rising zero crossings, so that a click inside the tone does
// not move it.
double pitch(const std::vector<float>& x, int rate, double fromMs, double toMs) {
    const auto from = static_cast<std::size_t>(std::max(0.0, fromMs * rate / 1000.0));
    const auto to = std::min(x.size(), static_cast<std::size_t>(toMs * rate / 1000.0));
    std::vector<double> periods;
    double last = -1;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (last >= 0) periods.push_back(at - last);
            last = at;
        }
    }
    const double period = median(periods);
    return period > 0 ? rate / period : 0;
}

}  // namespace

std::vector<float> millisecondPeaks(const std::vector<float>& x, int rate, std::size_t fromMs) {
    const auto block = static_cast<std::size_t>(rate / 1000 * kBlockMs);
    std::vector<float> peak;
    for (std::size_t b = fromMs; (b + 1) * block <= x.size(); ++b) {
        float p = 0;
        for (std::size_t i = b * block; i < (b + 1) * block; ++i) p = std::max(p, std::fabs(x[i]));
        peak.push_back(p);
    }
    return peak;
}

std::vector<HeardTone> findTones(const std::vector<float>& peak, const std::vector<float>& x, int rate) {
    std::vector<double> envelope(peak.size(), 0.0);
    for (std::size_t b = 0; b < peak.size(); ++b) {
        const std::size_t lo = b >= kSpreadBlocks ? b - kSpreadBlocks : 0;
        const std::size_t hi = std::min(peak.size(), b + kSpreadBlocks + 1);
        envelope[b] = *std::max_element(peak.begin() + static_cast<long>(lo), peak.begin() + static_cast<long>(hi));
    }
    const double top = envelope.empty() ? 0 : *std::max_element(envelope.begin(), envelope.end());
    std::vector<HeardTone> tones;
    if (top < kFloor) return tones;
    const double half = top / 2;
    std::size_t b = 0;
    while (b < envelope.size()) {
        if (envelope[b] < half) {
            ++b;
            continue;
        }
        const std::size_t start = b;
        int dropouts = 0;
        for (;;) {
            while (b < envelope.size() && envelope[b] >= half) ++b;
            // A few milliseconds of silence inside a tone is the sound stream running dry for a
            // moment: heard as a click in the tone, not as two elements.
            std::size_t quiet = b;
            while (quiet < envelope.size() && envelope[quiet] < half && quiet - b < kDropoutMs) ++quiet;
            if (quiet >= envelope.size() || envelope[quiet] < half) break;
            ++dropouts;
            b = quiet;
        }
        if (b >= envelope.size() || start == 0) break;  // cut by an end of the recording
        // The spread widened the run by its width on each side.
        HeardTone t;
        t.onMs = static_cast<double>(start + kSpreadBlocks) * kBlockMs;
        t.offMs = static_cast<double>(b - kSpreadBlocks) * kBlockMs;
        t.hz = pitch(x, rate, t.onMs + kEdgeTrimMs, t.offMs - kEdgeTrimMs);
        t.dropouts = dropouts;
        tones.push_back(t);
    }
    return tones;
}

namespace {

bool wholeElement(double ms, double unitMs) {
    const double units = ms / unitMs;
    return std::fabs(units - 1) <= 0.25 || std::fabs(units - 3) <= 0.35;
}

// When the sound stream runs dry inside a tone, the sink plays silence and then the rest of
// the tone, late: two pieces that are not elements themselves but add up to one. The program's
// own elements are always whole, so this never joins two of them.
std::vector<HeardTone> joinInterrupted(const std::vector<HeardTone>& tones, double unitMs) {
    std::vector<HeardTone> out;
    for (const HeardTone& t : tones) {
        if (!out.empty()) {
            HeardTone& last = out.back();
            const double gap = t.onMs - last.offMs;
            const double parts = last.lengthMs() + t.lengthMs();
            if (gap / unitMs < 1.5 && !(wholeElement(last.lengthMs(), unitMs) && wholeElement(t.lengthMs(), unitMs)) &&
                wholeElement(parts, unitMs)) {
                if (t.lengthMs() > last.lengthMs()) last.hz = t.hz;
                last.offMs = t.offMs - gap;  // the tone as it was meant: without the silence
                last.dropouts += 1 + t.dropouts;
                continue;
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

Hearing hear(const std::vector<HeardTone>& heard, double unitMs) {
    Hearing h;
    const std::vector<HeardTone> tones = joinInterrupted(heard, unitMs);
    h.tones = tones;
    h.unitMs = unitMs;
    HeardCharacter current;
    auto flush = [&] {
        if (current.code.empty()) return;
        const auto& map = characterOfCode();
        const auto it = map.find(current.code);
        current.character = it == map.end() ? '?' : it->second;
        h.characters.push_back(current);
        current = {};
    };
    for (std::size_t k = 0; k < tones.size(); ++k) {
        if (k > 0 && (tones[k].onMs - tones[k - 1].offMs) / unitMs > 2.5) flush();
        if (current.code.empty()) current.startMs = tones[k].onMs;
        current.code += tones[k].lengthMs() / unitMs > 2 ? '-' : '.';
        current.endMs = tones[k].offMs;
    }
    flush();
    return h;
}

std::string Hearing::text() const {
    std::string out;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        if (k > 0 && (characters[k].startMs - characters[k - 1].endMs) / unitMs >= 8) out += ' ';
        out += characters[k].character;
    }
    return out;
}

std::string Hearing::letters() const {
    std::string out;
    for (const auto& c : characters) out += c.character;
    return out;
}

std::string Hearing::garbled() const {
    int dropouts = 0, odd = 0;
    for (const HeardTone& t : tones) {
        dropouts += t.dropouts;
        if (!wholeElement(t.lengthMs(), unitMs)) ++odd;
    }
    if (dropouts == 0 && odd == 0) return {};
    return std::to_string(dropouts) + " dropouts, " + std::to_string(odd) +
           " tones of no element's length; tones and gaps (ms): " + timing();
}

std::string Hearing::timing() const {
    std::string out;
    for (std::size_t k = 0; k < tones.size(); ++k) {
        if (k > 0) out += " _" + std::to_string(std::lround(tones[k].onMs - tones[k - 1].offMs)) + " ";
        out += std::to_string(std::lround(tones[k].lengthMs()));
        if (tones[k].dropouts > 0) out += "(" + std::to_string(tones[k].dropouts) + ")";
    }
    return out;
}

std::string expectedHearing(const std::string& text) {
    const engine::CodeTable table = engine::CodeTable::built();
    std::string out;
    bool gap = false;
    for (const unsigned char c : text) {
        const std::string& code = table.lookup(c);
        if (code.empty()) continue;
        if (code.find_first_not_of(".-") != std::string::npos) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += characterOfCode().at(code);
    }
    return out;
}

Keying measure(const Hearing& hearing) {
    Keying k;
    std::vector<double> dots, dashes, pitches;
    for (const HeardTone& t : hearing.tones) {
        (t.lengthMs() / hearing.unitMs > 2 ? dashes : dots).push_back(t.lengthMs());
        if (t.hz > 0) pitches.push_back(t.hz);
    }
    k.hz = median(pitches);
    k.dotMs = median(dots);
    k.dashMs = median(dashes);
    return k;
}

}  // namespace e2e
