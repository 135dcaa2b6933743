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

double pitch(const std::vector<float>& x, int rate, double fromMs, double toMs) {
    const auto from = static_cast<std::size_t>(std::max(0.0, fromMs * rate / 1000.0));
    const auto to = std::min(x.size(), static_cast<std::size_t>(toMs * rate / 1000.0));
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * rate / (last - first);
}

}  // namespace

std::vector<HeardTone> findTones(const std::vector<float>& x, int rate) {
    const std::size_t block = static_cast<std::size_t>(rate / 1000 * kBlockMs);
    std::vector<double> peak(x.size() / block, 0.0);
    for (std::size_t b = 0; b < peak.size(); ++b)
        for (std::size_t i = b * block; i < (b + 1) * block; ++i) peak[b] = std::max(peak[b], double(std::fabs(x[i])));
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
        while (b < envelope.size() && envelope[b] >= half) ++b;
        if (b >= envelope.size() || start == 0) break;  // cut by an end of the recording
        // The spread widened the run by its width on each side.
        HeardTone t;
        t.onMs = static_cast<double>(start + kSpreadBlocks) * kBlockMs;
        t.offMs = static_cast<double>(b - kSpreadBlocks) * kBlockMs;
        t.hz = pitch(x, rate, t.onMs + kEdgeTrimMs, t.offMs - kEdgeTrimMs);
        tones.push_back(t);
    }
    return tones;
}

Hearing hear(const std::vector<HeardTone>& tones, double unitMs) {
    Hearing h;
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
    double dots = 0, dashes = 0, weight = 0;
    int dotCount = 0, dashCount = 0;
    for (const HeardTone& t : hearing.tones) {
        if (t.lengthMs() / hearing.unitMs > 2) {
            dashes += t.lengthMs();
            ++dashCount;
        } else {
            dots += t.lengthMs();
            ++dotCount;
        }
        if (t.hz > 0) {
            k.hz += t.hz * t.lengthMs();
            weight += t.lengthMs();
        }
    }
    if (weight > 0) k.hz /= weight;
    if (dotCount > 0) k.dotMs = dots / dotCount;
    if (dashCount > 0) k.dashMs = dashes / dashCount;
    return k;
}

}  // namespace e2e
