// Measures the benchmark's recordings against the player's element timelines and prints the
// table of figures with their targets.
//   dittley_sound_report <run dir>
#include <QFile>
#include <cstring>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "platform/clock.h"

namespace {

constexpr double kRate = 48000;

struct Note {
    platform::Millis at;
    double hz;
    int counts;
};

struct DriverRun {
    std::map<QString, double> values;
    std::vector<Note> notes;
};

std::optional<DriverRun> readDriver(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    DriverRun run;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 5 && parts[0] == "note")
            run.notes.push_back({parts[1].toUInt(), parts[2].toDouble(), parts[3].toInt()});
        else if (parts.size() == 2)
            run.values[parts[0]] = parts[1].toDouble();
    }
    return run;
}

// What one recorded run showed.
struct Measured {
    bool ok = false;
    int expectedTones = 0, foundTones = 0, matched = 0, dropouts = 0;
    double rhythmMaxMs = 0, lengthMaxMs = 0, riseMin = 1e9, riseMax = 0, fallMin = 1e9, fallMax = 0;
    double hz = 0, phaseError = 0, latencyMs = 0, constantLagMs = 0, durationStretchMs = 0;
    double ours[5] = {}, ideal[5] = {};  // -600, -300, +300, +600 Hz, strongest beyond 300 Hz
};

constexpr double kOffsets[4] = {-600, -300, 300, 600};

// A recording of the server's output, and the steady-clock second of its first sample.
struct Recording {
    bench::Signal samples;
    double offset = 0;
};

std::optional<Recording> readRecording(const QString& dir, const QString& name) {
    QFile rec(dir + "/" + name + ".f32"), off(dir + "/" + name + ".offset");
    if (!rec.open(QIODevice::ReadOnly) || !off.open(QIODevice::ReadOnly)) return std::nullopt;
    Recording r;
    r.offset = QString::fromLatin1(off.readAll()).split(' ').value(0).toDouble();
    const QByteArray bytes = rec.readAll();
    r.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(r.samples.data(), bytes.constData(), r.samples.size() * sizeof(float));
    return r;
}

Measured measure(const QString& dir, const QString& name, bool spectrum) {
    Measured m;
    const auto run = readDriver(dir + "/" + name + ".notes");
    const auto recording = readRecording(dir, name);
    if (!run || !recording) return m;
    const double recOffset = recording->offset;
    const bench::Signal& x = recording->samples;

    const auto z = bench::analyticSignal(x);
    const auto env = bench::magnitude(z);
    const double plateau = bench::plateauLevel(env);
    const auto tones = bench::findTones(env, plateau);
    const auto fit = bench::fitFrequency(z, tones, kRate);
    m.hz = fit.hz;
    m.phaseError = fit.worstPhaseError;
    m.foundTones = static_cast<int>(tones.size());

    const double call = run->values.at("call");
    const double delay = run->values.at("delay_ms") / 1000.0;
    const auto callMs = static_cast<std::int64_t>(std::floor(call * 1000));
    auto steadyOf = [&](platform::Millis at) {
        return static_cast<double>(callMs + static_cast<std::int32_t>(at - static_cast<platform::Millis>(callMs))) / 1000.0;
    };
    struct Expected { double on, off; };
    std::vector<Expected> expected;
    for (const Note& n : run->notes)
        if (n.hz != 1) expected.push_back({steadyOf(n.at) + delay, steadyOf(n.at) + delay + n.counts * 0.003});
    m.expectedTones = static_cast<int>(expected.size());
    if (tones.empty() || expected.empty()) return m;

    auto onSteady = [&](const bench::Tone& t) { return recOffset + t.on / kRate; };
    auto offSteady = [&](const bench::Tone& t) { return recOffset + t.off / kRate; };
    m.latencyMs = (onSteady(tones[0]) - call) * 1000;
    // Pair each tone with the expected one nearest to it, after the first tone's lag.
    const double lag0 = onSteady(tones[0]) - expected[0].on;
    std::vector<std::pair<const bench::Tone*, const Expected*>> pairs;
    std::size_t e = 0;
    for (const auto& t : tones) {
        while (e + 1 < expected.size() && std::abs(expected[e + 1].on + lag0 - onSteady(t)) < std::abs(expected[e].on + lag0 - onSteady(t))) ++e;
        if (std::abs(expected[e].on + lag0 - onSteady(t)) < 0.02) pairs.push_back({&t, &expected[e]});
    }
    m.matched = static_cast<int>(pairs.size());
    double lag = 0;
    for (const auto& [t, x] : pairs) lag += (onSteady(*t) - x->on + offSteady(*t) - x->off) / 2;
    lag /= static_cast<double>(pairs.size());
    m.constantLagMs = lag * 1000;
    // DITTLEY_REPORT_EDGES=<run> lists that run's every edge against the timeline, to find a stray one.
    const bool listEdges = qEnvironmentVariable("DITTLEY_REPORT_EDGES") == name;
    for (const auto& [t, x] : pairs) {
        if (listEdges)
            std::fprintf(stderr, "%s tone at %9.3f s: onset %+.3f ms, release %+.3f ms\n", qPrintable(name), x->on - call,
                         (onSteady(*t) - x->on - lag) * 1000, (offSteady(*t) - x->off - lag) * 1000);
        m.rhythmMaxMs = std::max({m.rhythmMaxMs, std::abs(onSteady(*t) - x->on - lag) * 1000, std::abs(offSteady(*t) - x->off - lag) * 1000});
        const double len = (t->off - t->on) / kRate, nominal = x->off - x->on;
        m.lengthMaxMs = std::max(m.lengthMaxMs, std::abs(len - nominal) * 1000);
        m.riseMin = std::min(m.riseMin, t->rise / kRate * 1000);
        m.riseMax = std::max(m.riseMax, t->rise / kRate * 1000);
        m.fallMin = std::min(m.fallMin, t->fall / kRate * 1000);
        m.fallMax = std::max(m.fallMax, t->fall / kRate * 1000);
        // A dropout: silence inside a tone, or a tone cut short.
        if (t->lowest < 0.85 || len < nominal - 0.001) ++m.dropouts;
    }
    m.dropouts += std::abs(m.expectedTones - m.matched) + std::abs(m.foundTones - m.matched);

    // The player's own span: from its call to the end of the closing word space.
    const Note& last = run->notes.back();
    const double nominalEnd = steadyOf(last.at) + (last.counts / 3) * 30 / 1000.0;  // RestWait + LetterWait = 30u ms
    m.durationStretchMs = (run->values.at("end") - nominalEnd) * 1000;

    if (spectrum) {
        // The ideal keying of the same element timeline, at the same places and level.
        const auto from = static_cast<std::size_t>(std::max(0.0, tones.front().on - 0.2 * kRate));
        const auto to = std::min(x.size(), static_cast<std::size_t>(tones.back().off + 0.2 * kRate));
        const bench::Signal ours(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to));
        std::vector<bench::KeyedNote> notes;
        for (const auto& t : expected) {
            const double start = (t.on + lag - recOffset) - static_cast<double>(from) / kRate;
            notes.push_back({start, start + (t.off - t.on)});
        }
        const auto ideal = bench::idealKeying(notes, fit.hz, kRate, ours.size(), plateau);
        const auto so = bench::powerSpectrum(ours, 16384), si = bench::powerSpectrum(ideal, 16384);
        for (int k = 0; k < 4; ++k) {
            m.ours[k] = bench::bandLevelDbc(so, kRate, fit.hz, kOffsets[k], 10);
            m.ideal[k] = bench::bandLevelDbc(si, kRate, fit.hz, kOffsets[k], 10);
        }
        m.ours[4] = bench::strongestBeyondDbc(so, kRate, fit.hz, 300, 3000, 10);
        m.ideal[4] = bench::strongestBeyondDbc(si, kRate, fit.hz, 300, 3000, 10);
    }
    m.ok = true;
    return m;
}

int g_met = 0, g_notMet = 0;

void row(const std::string& figure, const std::string& value, const std::string& target, std::optional<bool> met) {
    const char* verdict = !met ? "n/a" : (*met ? "met" : "NOT MET");
    if (met) (*met ? g_met : g_notMet)++;
    std::printf("| %-58s | %-36s | %-22s | %-7s |\n", figure.c_str(), value.c_str(), target.c_str(), verdict);
}

std::string fmt(const char* f, double a) {
    char b[64];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
std::string fmt2(const char* f, double a, double c) {
    char b[96];
    std::snprintf(b, sizeof b, f, a, c);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    std::printf("| %-58s | %-36s | %-22s | %-7s |\n", "figure", "measured", "target", "verdict");
    std::printf("|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(38, '-').c_str(), std::string(24, '-').c_str(),
                std::string(9, '-').c_str());

    // 1, 2, 3, 4 at 20 wpm 667 Hz; rhythm at the other speeds.
    const Measured main = measure(dir, "w20", true);
    const struct { const char* name; const char* label; } speeds[] = {{"w5", "5"}, {"w10", "10"}, {"w15", "15"}, {"w20", "20"}};
    for (const auto& s : speeds) {
        const Measured r = std::string(s.name) == "w20" ? main : measure(dir, s.name, false);
        const auto d = readDriver(dir + "/" + s.name + ".notes");
        const double under = d ? d->values.at("underflows") : 0;
        row(std::string("1. rhythm, ") + s.label + " wpm 667 Hz >= 30 s: worst edge off the timeline",
            r.ok ? fmt2("%.3f ms (%.0f tones, ", r.rhythmMaxMs, r.matched) + fmt("%.0f underflows)", under) : "no recording", "<= 0.1 ms",
            r.ok ? std::optional<bool>(r.rhythmMaxMs <= 0.1 && r.matched == r.expectedTones) : false);
    }
    if (!main.ok) return 1;
    row("2. tone length at half amplitude vs counts x 3 ms (worst)", fmt("%.3f ms", main.lengthMaxMs), "<= 0.1 ms", main.lengthMaxMs <= 0.1);
    row("3. rise 10-90 % (min..max)", fmt2("%.3f..%.3f ms", main.riseMin, main.riseMax), "2.5..3.5 ms", main.riseMin >= 2.5 && main.riseMax <= 3.5);
    row("3. fall 90-10 % (min..max)", fmt2("%.3f..%.3f ms", main.fallMin, main.fallMax), "2.5..3.5 ms", main.fallMin >= 2.5 && main.fallMax <= 3.5);
    const char* labels[5] = {"-600 Hz", "-300 Hz", "+300 Hz", "+600 Hz", "strongest beyond +-300 Hz"};
    for (int k = 0; k < 5; ++k)
        row(std::string("3. keyed spectrum ") + labels[k] + ", 20 Hz band: ours / ideal",
            fmt2("%.1f / %.1f dBc", main.ours[k], main.ideal[k]), "ours <= ideal + 1 dB", main.ours[k] <= main.ideal[k] + 1.0);
    const struct { const char* name; double hz; } tonesRuns[] = {{"hz333", 333}, {"w20", 667}, {"hz1000", 1000}};
    for (const auto& t : tonesRuns) {
        const Measured r = t.hz == 667 ? main : measure(dir, t.name, false);
        row(fmt("4. frequency at %.0f Hz", t.hz), r.ok ? fmt("%.3f Hz", r.hz) : "no recording", "+-0.5 Hz",
            r.ok && std::abs(r.hz - t.hz) <= 0.5);
        row(fmt("4. phase continuity at %.0f Hz: worst tone off one sine", t.hz), r.ok ? fmt("%.4f rad", r.phaseError) : "-",
            "< 0.1 rad", r.ok && r.phaseError < 0.1);
    }
    const auto w20 = readDriver(dir + "/w20.notes");
    const double played = w20->values.at("end") - w20->values.at("call");
    const double cpu = 100 * w20->values.at("cpu") / played;
    row(fmt("5. CPU of the driver process, %.0f s passage, %% of a core", played), fmt("%.2f %%", cpu), "<= 1 %", cpu <= 1.0);
    // The program itself: its window printing code and letters, measured by bench/playing_cpu.sh.
    QFile programCpu(dir + "/program_cpu.txt");
    if (programCpu.open(QIODevice::ReadOnly)) {
        const QStringList f = QString::fromLatin1(programCpu.readAll()).split(' ');
        const double percent = f.value(0).toDouble(), seconds = f.value(1).toDouble();
        row(fmt("5. CPU of the whole program playing, window printing, %.0f s", seconds), fmt("%.2f %%", percent),
            "<= 1 %", percent <= 1.0);
    } else {
        row("5. CPU of the whole program playing", "no run", "<= 1 %", false);
    }
    row("6. latency: PlayMorse call to first tone at the server", fmt("%.1f ms", main.latencyMs), "<= 30 ms", main.latencyMs <= 30);
    row("   (constant delay stamp -> nominal start the voice uses)", fmt("%.1f ms", w20->values.at("delay_ms")), "", std::nullopt);
    // The whole way: the key press reaching the X server, the program's window, the player, the voice.
    QFile click(dir + "/program_click.txt");
    const auto heard = readRecording(dir, "program");
    if (click.open(QIODevice::ReadOnly) && heard) {
        const double pressed = QString::fromLatin1(click.readAll()).trimmed().toDouble();
        const auto env = bench::magnitude(bench::analyticSignal(heard->samples));
        const auto tones = bench::findTones(env, bench::plateauLevel(env));
        if (tones.empty()) {
            row("6. latency: Alt+M in the program's window to first tone", "no tone heard", "<= 30 ms", false);
        } else {
            const double ms = (heard->offset + tones[0].on / kRate - pressed) * 1000;
            row("6. latency: Alt+M in the program's window to first tone", fmt("%.1f ms", ms), "<= 30 ms", ms <= 30);
        }
    } else {
        row("6. latency: Alt+M in the program's window to first tone", "no run", "<= 30 ms", false);
    }

    const Measured stress = measure(dir, "stress", false);
    const auto stressRun = readDriver(dir + "/stress.notes");
    row("7. dropouts, 60 s passage, two cores kept at 100 %",
        stress.ok ? fmt2("%.0f (stream underflows %.0f)", stress.dropouts, stressRun->values.at("underflows")) : "no recording",
        "0", stress.ok && stress.dropouts == 0);
    row("7.   rhythm in that run: worst edge off the timeline", stress.ok ? fmt("%.3f ms", stress.rhythmMaxMs) : "-", "", std::nullopt);
    const auto loss = readDriver(dir + "/loss.notes");
    if (loss) {
        const Note& last = loss->notes.back();
        const auto callMs = static_cast<std::int64_t>(std::floor(loss->values.at("call") * 1000));
        const double lastAt = static_cast<double>(callMs + static_cast<std::int32_t>(last.at - static_cast<platform::Millis>(callMs))) / 1000.0;
        const double stretch = (loss->values.at("end") - (lastAt + (last.counts / 3) * 30 / 1000.0)) * 1000;
        const double gap = loss->values.at("longest_gap") * 1000;
        const double closeMs = loss->values.count("close_ms") ? loss->values.at("close_ms") : 0;
        row("7. server stopped mid-playback: end vs timeline / longest yield gap", fmt2("%+.1f ms / %.0f ms", stretch, gap),
            "on time, gap <= 490 ms", std::abs(stretch) < 20 && gap <= 490);
        (void)closeMs;
    } else {
        row("7. server stopped mid-playback", "no run", "on time", false);
    }
    const Measured repaint = measure(dir, "repaint", false);
    const auto repaintRun = readDriver(dir + "/repaint.notes");
    if (repaint.ok) {
        row(fmt("8. %.0f ms repaint per yield: worst edge off the timeline", repaintRun->values.count("repaint_ms") ? repaintRun->values.at("repaint_ms") : 0),
            fmt("%.3f ms", repaint.rhythmMaxMs) + fmt(" (%.0f underflows)", repaintRun->values.at("underflows")), "<= 0.1 ms", repaint.rhythmMaxMs <= 0.1);
        row("8.   playback end vs the unstretched timeline", fmt("%+.1f ms", repaint.durationStretchMs), "< 5 ms", std::abs(repaint.durationStretchMs) < 5);
    }
    std::printf("\n%d met, %d not met. The driver is dittley_sound_driver (real PlayMorse, SteadyClock, the\n"
                "program's voice; headless window pumping Qt events in each yield); the whole program is dittley\n"
                "itself, played from its window (bench/playing_cpu.sh).\n", g_met, g_notMet);
    return 0;
}
