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
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "platform/clock.h"
#include "support/graph_watch.h"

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
    QString text;
};

std::optional<DriverRun> readDriver(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    DriverRun run;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QStringLiteral("text "))) {
            run.text = line.mid(5);
            continue;
        }
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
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
    // Against the ideal rhythm of the text rather than the player's stamps: what a listener
    // hears when the player restarts its timeline.
    bool idealOk = false;
    double idealMaxMs = 0;            // one constant lag removed
    double idealShiftedMaxMs = 0;     // one step of the lag allowed, anywhere
    double idealShiftMs = 0;          // the size of that step
    std::string decoded, text;
    std::string idealWhy;  // why there is no ideal-rhythm figure
};

constexpr double kOffsets[4] = {-600, -300, 300, 600};

// A recording of the server's output, and the steady-clock second of its first sample.
struct Recording {
    bench::Signal samples;
    double offset = 0;       // maps every sample, on the sink's own clock
    double earlyOffset = 0;  // maps the first seconds onto the steady clock
};

std::optional<Recording> readRecording(const QString& dir, const QString& name) {
    QFile rec(dir + "/" + name + ".f32"), off(dir + "/" + name + ".offset");
    if (!rec.open(QIODevice::ReadOnly) || !off.open(QIODevice::ReadOnly)) return std::nullopt;
    Recording r;
    const QStringList fields = QString::fromLatin1(off.readAll()).trimmed().split(' ');
    r.offset = fields.value(0).toDouble();
    r.earlyOffset = fields.size() > 5 ? fields.value(5).toDouble() : r.offset;
    const QByteArray bytes = rec.readAll();
    r.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(r.samples.data(), bytes.constData(), r.samples.size() * sizeof(float));
    // A recorder that stopped at once (a stop file left from an earlier run) leaves a few hundred
    // samples: no recording to measure.
    if (r.samples.size() < static_cast<std::size_t>(kRate)) return std::nullopt;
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
    struct Expected { double on, off; std::size_t note; };
    std::vector<Expected> expected;
    for (std::size_t k = 0; k < run->notes.size(); ++k) {
        const Note& n = run->notes[k];
        if (n.hz != 1) expected.push_back({steadyOf(n.at) + delay, steadyOf(n.at) + delay + n.counts * 0.003, k});
    }
    m.expectedTones = static_cast<int>(expected.size());
    if (tones.empty() || expected.empty()) return m;

    auto onSteady = [&](const bench::Tone& t) { return recOffset + t.on / kRate; };
    auto offSteady = [&](const bench::Tone& t) { return recOffset + t.off / kRate; };
    m.latencyMs = (recording->earlyOffset + tones[0].on / kRate - call) * 1000;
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

    // The ideal rhythm: every element where the text and the dot length put it, from the first on.
    m.text = run->text.toStdString();
    m.decoded = bench::decode(tones);
    const auto ideal = bench::idealRhythm(run->text.toStdU32String(), static_cast<int>(run->values.count("dot") ? run->values.at("dot") : 0));
    if (!pairs.empty() && ideal.size() == run->notes.size()) {
        std::vector<double> on, off;  // each paired tone's edges minus its ideal edges, seconds
        for (const auto& [t, x] : pairs) {
            on.push_back(onSteady(*t) - ideal[x->note].first);
            off.push_back(offSteady(*t) - ideal[x->note].second);
        }
        auto worstAround = [&](std::size_t from, std::size_t to) {
            double mean = 0;
            for (std::size_t k = from; k < to; ++k) mean += (on[k] + off[k]) / 2;
            mean /= static_cast<double>(to - from);
            double worst = 0;
            for (std::size_t k = from; k < to; ++k) worst = std::max({worst, std::abs(on[k] - mean), std::abs(off[k] - mean)});
            return std::pair{worst, mean};
        };
        m.idealMaxMs = worstAround(0, on.size()).first * 1000;
        m.idealShiftedMaxMs = m.idealMaxMs;
        for (std::size_t split = 1; split < on.size(); ++split) {
            const auto [a, lagA] = worstAround(0, split);
            const auto [b, lagB] = worstAround(split, on.size());
            if (std::max(a, b) * 1000 < m.idealShiftedMaxMs) {
                m.idealShiftedMaxMs = std::max(a, b) * 1000;
                m.idealShiftMs = (lagB - lagA) * 1000;
            }
        }
        m.idealOk = true;
    } else if (!pairs.empty()) {
        // Each note is one element of the text: a timeline that differs cannot be held against it.
        m.idealWhy = "timeline of " + std::to_string(run->notes.size()) + " notes, text of " + std::to_string(ideal.size()) + " elements";
    }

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

std::string fmt(const char* f, double a) {
    char b[96];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
std::string fmt2(const char* f, double a, double c) {
    char b[128];
    std::snprintf(b, sizeof b, f, a, c);
    return b;
}

// One sound set-up's recordings, measured into one column of the table.
struct Setup {
    std::string label;
    QString dir;
    int quantum = 0;  // frames the graph ran at; 0 where the server has no graph quantum
};

struct Cell {
    std::string value;
    std::optional<bool> met;
};

// The table: one row per figure, one cell per set-up, rows in the order they are first given.
class Table {
public:
    explicit Table(std::size_t columns) : m_columns(columns) {}
    void set(std::size_t column, const std::string& figure, const std::string& target, const std::string& value,
             std::optional<bool> met) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.figure == figure; });
        if (it == m_rows.end()) {
            m_rows.push_back({figure, target, std::vector<Cell>(m_columns)});
            it = m_rows.end() - 1;
        }
        it->cells[column] = {value, met};
    }
    // The rows whose figure begins with one of `figures`, value and verdict in one cell.
    void printShort(const std::vector<Setup>& setups, const std::vector<std::string>& figures) const {
        std::printf("| figure | target |");
        for (const auto& s : setups) std::printf(" %s |", s.label.c_str());
        std::printf("\n|---|---|");
        for (std::size_t k = 0; k < setups.size(); ++k) std::printf("---|");
        std::printf("\n");
        for (const std::string& f : figures)
            for (const Row& r : m_rows) {
                if (r.figure.rfind(f, 0) != 0) continue;
                std::printf("| %s | %s |", r.figure.c_str(), r.target.c_str());
                for (const Cell& c : r.cells)
                    std::printf(" %s%s |", c.value.empty() ? "-" : c.value.c_str(), !c.met ? "" : (*c.met ? ", met" : ", NOT MET"));
                std::printf("\n");
            }
        std::printf("\n");
    }
    void print(const std::vector<Setup>& setups) const {
        std::printf("| figure | target |");
        for (const auto& s : setups) std::printf(" %s | |", s.label.c_str());
        std::printf("\n|---|---|");
        for (std::size_t k = 0; k < setups.size(); ++k) std::printf("---|---|");
        std::printf("\n");
        std::vector<int> met(m_columns), notMet(m_columns);
        for (const Row& r : m_rows) {
            std::printf("| %s | %s |", r.figure.c_str(), r.target.c_str());
            for (std::size_t k = 0; k < m_columns; ++k) {
                const Cell& c = r.cells[k];
                const char* verdict = !c.met ? "" : (*c.met ? "met" : "NOT MET");
                if (c.met) (*c.met ? met[k] : notMet[k])++;
                std::printf(" %s | %s |", c.value.empty() ? "-" : c.value.c_str(), verdict);
            }
            std::printf("\n");
        }
        std::printf("\n");
        for (std::size_t k = 0; k < m_columns; ++k)
            std::printf("%s: %d met, %d not met.%s", setups[k].label.c_str(), met[k], notMet[k], k + 1 < m_columns ? " " : "\n");
    }

private:
    struct Row {
        std::string figure, target;
        std::vector<Cell> cells;
    };
    std::size_t m_columns;
    std::vector<Row> m_rows;
};

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The click-to-tone figure of one press: the key press to the first tone heard, or nothing.
// "program" is the press that starts the window's long run; "press1".. are the short ones after it.
std::optional<double> clickToTone(const QString& dir, const QString& name) {
    const QString pressed = readText(dir + "/" + name + "_click.txt");
    const auto heard = readRecording(dir, name);
    if (pressed.isEmpty() || !heard) return std::nullopt;
    const auto env = bench::magnitude(bench::analyticSignal(heard->samples));
    const auto tones = bench::findTones(env, bench::plateauLevel(env));
    if (tones.empty()) return std::nullopt;
    return (heard->earlyOffset + tones[0].on / kRate - pressed.toDouble()) * 1000;
}

// Each letter of the window's run beside its first tone: the tone's onset less the moment the
// letter's line first showed, ms, in the order printed. The run prints "PARIS PARIS ...", one line
// a character; a blank's line shows nothing, so the rows that changed, taken in bands of
// neighbouring rows that changed together, are the letters' lines. Only the first page counts:
// a line printed after the window cleared lands on rows that changed already.
std::vector<double> shownToTone(const QString& dir) {
    const QString shown = readText(dir + "/program_shown.txt");
    const auto heard = readRecording(dir, "program");
    if (shown.isEmpty() || !heard) return {};
    std::vector<double> bandAt;
    int lastRow = -2;
    for (const QString& line : shown.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() != 2) continue;
        const int row = f[0].toInt();
        const double at = f[1].toDouble();
        // Letters are at least 150 ms apart: rows that changed together belong to one line.
        if (row != lastRow + 1 || std::abs(at - bandAt.back()) > 0.02) bandAt.push_back(at);
        else bandAt.back() = std::min(bandAt.back(), at);
        lastRow = row;
    }
    // A blank's rows change only once a later page prints there: top down, the first page's
    // lines came one after another, so a band that changed after some band below it is a later
    // page's.
    std::vector<double> firstPage;
    double below = 1e300;
    for (auto it = bandAt.rbegin(); it != bandAt.rend(); ++it) {
        if (*it >= below) continue;
        below = *it;
        firstPage.insert(firstPage.begin(), *it);
    }
    bandAt = firstPage;
    const auto env = bench::magnitude(bench::analyticSignal(heard->samples));
    const auto tones = bench::findTones(env, bench::plateauLevel(env));
    constexpr std::size_t kTonesOfParis[5] = {4, 2, 3, 2, 3};  // .--. .- .-. .. ...
    std::vector<double> ms;
    std::size_t tone = 0;
    for (std::size_t letter = 0; ms.size() < bandAt.size() && tone < tones.size(); ++letter) {
        ms.push_back((heard->earlyOffset + tones[tone].on / kRate - bandAt[ms.size()]) * 1000);
        tone += kTonesOfParis[letter % 5];
    }
    return ms;
}

// The stalls the stall tool made, as they were: count, shortest and longest, ms.
struct Stalls {
    int count = 0;
    double shortest = 1e9, longest = 0;
};
Stalls readStalls(const QString& path) {
    Stalls s;
    for (const QString& line : readText(path).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() != 3) continue;
        const double ms = (f[2].toDouble() - f[1].toDouble()) * 1000;
        ++s.count;
        s.shortest = std::min(s.shortest, ms);
        s.longest = std::max(s.longest, ms);
    }
    return s;
}

// The quantum the voice's stream gets on bare metal: click-to-tone is held to 30 ms there.
constexpr int kBaseQuantum = 256;

// The short presses after the window's long run, by the names their files go by: press1, press2..
QStringList pressNames(const QString& dir) {
    QStringList names;
    for (int k = 1; QFile::exists(dir + QString("/press%1_click.txt").arg(k)); ++k) names << QString("press%1").arg(k);
    return names;
}

// Every recording of a set-up, by the name its files go by.
QStringList recordingNames(const QString& dir) {
    return QStringList{"w20",     "idle60", "w15",     "w10",    "w5",       "hz333",  "hz1000",
                       "repaint", "stall10", "stall80", "stress", "allcores", "program"} +
           pressNames(dir);
}

// A latency figure over several plays: where a play starts against the server's cycle decides
// how long its first tone waits for the server's next read, so one play says little.
struct Spread {
    std::vector<double> ms;
    void add(std::optional<double> v) {
        if (v) ms.push_back(*v);
    }
    double mean() const { return std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size()); }
    std::string text() const {
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        return fmt2("mean %.1f ms (%.1f..", mean(), *lo) + fmt2("%.1f, %.0f plays)", *hi, static_cast<double>(ms.size()));
    }
};

void measureSetup(Table& table, std::size_t col, const Setup& setup) {
    const QString& dir = setup.dir;
    auto set = [&](const std::string& figure, const std::string& target, const std::string& value, std::optional<bool> met) {
        table.set(col, figure, target, value, met);
    };
    const QString server = readText(dir + "/server.txt");
    set("0. sound server", "", server.isEmpty() ? "?" : server.toStdString(), std::nullopt);
    set("0. quantum the graph ran at while the voice played (pw-profiler)", "",
        setup.quantum > 0 ? fmt2("%.0f frames (%.1f ms)", setup.quantum, setup.quantum / kRate * 1000) : "-", std::nullopt);
    const QString priority = readText(dir + "/priority.txt");
    std::string audioThread;
    if (const auto d = readDriver(dir + "/w20.notes"); d && d->values.count(QString("realtime")))
        audioThread = d->values.at(QString("realtime")) > 0 ? "; its voice's audio thread real-time" : "; its voice's audio thread normal";
    set("0. scheduling of every row: server / recorder / player / stall tool", "",
        priority.isEmpty() ? "?" : priority.toStdString() + audioThread, std::nullopt);
    {
        const QStringList f = readText(dir + "/w20.offset").split(' ');
        if (f.size() >= 5)
            set("0. recorder's time base (chunk arrival) minus PortAudio's capture times, 20 wpm run; chunk", "",
                fmt2("%+.2f ms; %.0f frames", (f[0].toDouble() - f[2].toDouble()) * 1000, f[3].toDouble()), std::nullopt);
    }
    {
        // A recording that lost samples (the server or the recorder fell behind) has chunks that
        // arrive later and later against their place: one offset then cannot map it, and that
        // run's figures say nothing about the voice.
        double worst = 0;
        QString where;
        bool overflow = false;
        for (const QString& name : recordingNames(dir)) {
            const QStringList f = readText(dir + "/" + name + ".offset").split(' ');
            if (f.size() < 5) continue;
            overflow = overflow || f[1] == "1";
            if (f[4].toDouble() > worst) {
                worst = f[4].toDouble();
                where = name;
            }
        }
        set("0. every recording continuous: worst spread of chunk arrivals (p1-p99)", "< 30 ms, no overflow",
            fmt("%.2f ms (", worst) + where.toStdString() + (overflow ? "; overflow)" : ")"), worst < 30 && !overflow);
    }
    {
        // PipeWire's own graph, through its profiler: a cycle in which one of the server's nodes
        // did not finish in time damages a recording a quantum wide, whatever the voice did.
        int missed = 0, seen = 0;
        std::string where;
        for (const QString& name : recordingNames(dir)) {
            std::ifstream log((dir + "/" + name + ".graph.log").toStdString());
            if (!log) continue;
            const graph_watch::Cycles c = graph_watch::readCycles(log);
            seen += c.seen;
            missed += c.missed;
            if (c.missed > 0) where += std::string(where.empty() ? "" : ", ") + name.toStdString() + fmt(" %.0f", c.missed);
        }
        set("0. the server's graph kept time in every recording: cycles a node missed (pw-profiler)", "0",
            seen == 0 ? "-" : fmt("%.0f of ", missed) + fmt("%.0f", seen) + (where.empty() ? "" : " (" + where + ")"),
            seen == 0 ? std::nullopt : std::optional<bool>(missed == 0));
    }

    // 1, 2, 3, 4 at 20 wpm 667 Hz; rhythm at the other speeds.
    const Measured main = measure(dir, "w20", true);
    Spread firstTone;  // PlayMorse call to first tone, over the runs on a quiet machine
    auto latencyOf = [](const Measured& r) { return r.ok ? std::optional<double>(r.latencyMs) : std::nullopt; };
    const struct { const char* name; const char* label; } speeds[] = {{"w5", "5"}, {"w10", "10"}, {"w15", "15"}, {"w20", "20"}};
    for (const auto& s : speeds) {
        const Measured r = std::string(s.name) == "w20" ? main : measure(dir, s.name, false);
        firstTone.add(latencyOf(r));
        const auto d = readDriver(dir + "/" + s.name + ".notes");
        const double under = d ? d->values.at("underflows") : 0;
        set(std::string("1. rhythm, ") + s.label + " wpm 667 Hz >= 30 s: worst edge off the timeline", "<= 0.1 ms",
            r.ok ? fmt2("%.3f ms (%.0f tones, ", r.rhythmMaxMs, r.matched) + fmt("%.0f underflows)", under) : "no recording",
            r.ok ? std::optional<bool>(r.rhythmMaxMs <= 0.1 && r.matched == r.expectedTones) : false);
    }
    {
        // The voice open and idle a minute first, as between a program's start and its first Play:
        // a mapping that learnt a false clock rate meanwhile holds it through the passage.
        const Measured r = measure(dir, "idle60", false);
        set("1. rhythm, 20 wpm, the voice idle 60 s before: worst edge off the timeline", "<= 0.1 ms",
            r.ok ? fmt2("%.3f ms (%.0f tones)", r.rhythmMaxMs, r.matched) : "no recording",
            r.ok ? std::optional<bool>(r.rhythmMaxMs <= 0.1 && r.matched == r.expectedTones) : false);
    }
    if (!main.ok) return;
    set("2. tone length at half amplitude vs counts x 3 ms (worst)", "<= 0.1 ms", fmt("%.3f ms", main.lengthMaxMs), main.lengthMaxMs <= 0.1);
    set("3. rise 10-90 % (min..max)", "2.5..3.5 ms", fmt2("%.3f..%.3f ms", main.riseMin, main.riseMax), main.riseMin >= 2.5 && main.riseMax <= 3.5);
    set("3. fall 90-10 % (min..max)", "2.5..3.5 ms", fmt2("%.3f..%.3f ms", main.fallMin, main.fallMax), main.fallMin >= 2.5 && main.fallMax <= 3.5);
    set("3. dropouts in that run (tone missing, extra, broken or cut short)", "0", fmt("%.0f", main.dropouts), main.dropouts == 0);
    const char* labels[5] = {"-600 Hz", "-300 Hz", "+300 Hz", "+600 Hz", "strongest beyond +-300 Hz"};
    for (int k = 0; k < 5; ++k)
        set(std::string("3. keyed spectrum ") + labels[k] + ", 20 Hz band: ours / ideal", "ours <= ideal + 1 dB",
            fmt2("%.1f / %.1f dBc", main.ours[k], main.ideal[k]), main.ours[k] <= main.ideal[k] + 1.0);
    const struct { const char* name; double hz; } tonesRuns[] = {{"hz333", 333}, {"w20", 667}, {"hz1000", 1000}};
    for (const auto& t : tonesRuns) {
        const Measured r = t.hz == 667 ? main : measure(dir, t.name, false);
        if (t.hz != 667) firstTone.add(latencyOf(r));
        set(fmt("4. frequency at %.0f Hz", t.hz), "+-0.5 Hz", r.ok ? fmt("%.3f Hz", r.hz) : "no recording", r.ok && std::abs(r.hz - t.hz) <= 0.5);
        set(fmt("4. phase continuity at %.0f Hz: worst tone off one sine", t.hz), "< 0.1 rad",
            r.ok ? fmt("%.4f rad", r.phaseError) : "-", r.ok && r.phaseError < 0.1);
    }
    const auto w20 = readDriver(dir + "/w20.notes");
    const double played = w20->values.at("end") - w20->values.at("call");
    const double cpu = 100 * w20->values.at("cpu") / played;
    set("5. CPU of the driver process over the 20 wpm passage, % of a core", "<= 1 %", fmt2("%.2f %% (%.0f s)", cpu, played), cpu <= 1.0);
    // The program itself: its window printing code and letters, measured by bench/playing_cpu.sh.
    const QStringList programCpu = readText(dir + "/program_cpu.txt").split(' ');
    const std::string programFigure = "5. CPU of the whole program playing, window printing, 30 s";
    const std::string wakeFigure = "5.   its wake-ups (threads put on a processor), a second";
    if (programCpu.size() >= 2) {
        const double percent = programCpu[0].toDouble();
        set(programFigure, "<= 0.4 %", fmt2("%.2f %% (%.0f s)", percent, programCpu[1].toDouble()), percent <= 0.4);
    } else {
        set(programFigure, "<= 0.4 %", "no run", false);
    }
    if (programCpu.size() >= 3) {
        const double wakeups = programCpu[2].toDouble();
        set(wakeFigure, "<= 40", fmt("%.1f", wakeups), wakeups <= 40);
    } else {
        set(wakeFigure, "<= 40", "no run", false);
    }
    // Click to first tone: 30 ms at quantum 256, and one quantum more at a larger one. Judged on the
    // mean over the plays, with the spread beside it.
    const double limit = 30.0 + (setup.quantum > kBaseQuantum ? setup.quantum / kRate * 1000 : 0.0);
    const std::string latencyTarget = "mean <= 30 ms; at a quantum above 256, + 1 quantum";
    const std::string limitText = setup.quantum > kBaseQuantum ? fmt(", limit %.1f", limit) : "";
    if (!firstTone.ms.empty())
        set("6. latency: PlayMorse call to first tone at the server", latencyTarget, firstTone.text() + limitText,
            firstTone.mean() <= limit);
    set("   (constant delay stamp -> nominal start the voice uses)", "", fmt("%.1f ms", w20->values.at("delay_ms")), std::nullopt);
    // The whole way: the key press reaching the X server, the program's window, the player, the voice.
    const std::string clickFigure = "6. latency: Alt+M in the program's window to first tone";
    Spread click;
    click.add(clickToTone(dir, "program"));
    for (const QString& name : pressNames(dir)) click.add(clickToTone(dir, name));
    if (!click.ms.empty())
        set(clickFigure, latencyTarget, click.text() + limitText, click.mean() <= limit);
    else
        set(clickFigure, latencyTarget, "no tone heard", false);

    // What is seen against what is heard: a letter that shows after its tone begins, or long
    // before it, is out of step.
    const std::string shownFigure = "6. the display in step: each letter's first tone after the letter showed";
    const std::string shownTarget = "0..100 ms, never before the letter";
    if (const auto ms = shownToTone(dir); ms.size() >= 5) {
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        set(shownFigure, shownTarget, fmt2("%.1f..%.1f ms", *lo, *hi) + fmt(" (%.0f letters)", static_cast<double>(ms.size())),
            *lo >= 0 && *hi <= 100);
    } else {
        set(shownFigure, shownTarget, "no letters seen", false);
    }

    const Measured stress = measure(dir, "stress", false);
    const auto stressRun = readDriver(dir + "/stress.notes");
    set("7. dropouts, 31 s passage, two cores kept at 100 % (normal priority)", "0",
        stress.ok ? fmt2("%.0f (stream underflows %.0f)", stress.dropouts, stressRun->values.at("underflows")) : "no recording",
        stress.ok && stress.dropouts == 0);
    set("7.   rhythm in that run: worst edge off the timeline", "", stress.ok ? fmt("%.3f ms", stress.rhythmMaxMs) : "-", std::nullopt);
    const auto loss = readDriver(dir + "/loss.notes");
    if (loss) {
        const Note& last = loss->notes.back();
        const auto callMs = static_cast<std::int64_t>(std::floor(loss->values.at("call") * 1000));
        const double lastAt = static_cast<double>(callMs + static_cast<std::int32_t>(last.at - static_cast<platform::Millis>(callMs))) / 1000.0;
        const double stretch = (loss->values.at("end") - (lastAt + (last.counts / 3) * 30 / 1000.0)) * 1000;
        const double gap = loss->values.at("longest_gap") * 1000;
        set("7. server stopped mid-playback: end vs timeline / longest yield gap", "on time, gap <= 490 ms",
            fmt2("%+.1f ms / %.0f ms", stretch, gap), std::abs(stretch) < 20 && gap <= 490);
    } else {
        set("7. server stopped mid-playback: end vs timeline / longest yield gap", "on time, gap <= 490 ms", "no run", false);
    }
    const Measured repaint = measure(dir, "repaint", false);
    const auto repaintRun = readDriver(dir + "/repaint.notes");
    if (repaint.ok) {
        set("8. 3 ms repaint per yield: worst edge off the timeline", "<= 0.1 ms",
            fmt("%.3f ms", repaint.rhythmMaxMs) + fmt(" (%.0f underflows)", repaintRun->values.at("underflows")), repaint.rhythmMaxMs <= 0.1);
        set("8.   playback end vs the unstretched timeline", "< 5 ms", fmt("%+.1f ms", repaint.durationStretchMs), std::abs(repaint.durationStretchMs) < 5);
    } else {
        set("8. 3 ms repaint per yield: worst edge off the timeline", "<= 0.1 ms", "no recording", false);
    }

    // Stalls of the whole driver process, against the ideal rhythm of the text: a player that
    // restarts its timeline keeps its own stamps but shifts what is heard.
    const Measured stall10 = measure(dir, "stall10", false);
    const Stalls s10 = readStalls(dir + "/stall10.stalls");
    set("9. ten 40 ms stops of the driver (SIGSTOP) in a 31 s passage: worst edge off the ideal rhythm", "<= 0.1 ms",
        stall10.idealOk ? fmt("%.3f ms", stall10.idealMaxMs) + fmt(" (%.0f dropouts)", stall10.dropouts)
                        : (stall10.idealWhy.empty() ? "no recording" : stall10.idealWhy),
        stall10.idealOk && stall10.idealMaxMs <= 0.1);
    std::string heard = "-";
    if (stall10.ok) heard = stall10.decoded == stall10.text ? "as played" : QStringLiteral("\"%1\"").arg(QString::fromStdString(stall10.decoded).left(40)).toStdString();
    set("9.   text decoded from that recording", "as played", heard, stall10.ok && stall10.decoded == stall10.text);
    set("9.   the stops as they were: count, shortest..longest", "", s10.count ? fmt("%.0f, ", s10.count) + fmt2("%.1f..%.1f ms", s10.shortest, s10.longest) : "none",
        std::nullopt);
    const Measured stall80 = measure(dir, "stall80", false);
    const Stalls s80 = readStalls(dir + "/stall80.stalls");
    set("9. one 80 ms stop in a 10 s passage: dropouts", "0", stall80.ok ? fmt("%.0f", stall80.dropouts) : "no recording",
        stall80.ok && stall80.dropouts == 0);
    set("9.   at most that one shift: the shift; worst edge with it allowed", "shift <= the stop, worst <= 0.1 ms",
        stall80.idealOk ? fmt2("%+.1f ms; %.3f ms", stall80.idealShiftMs, stall80.idealShiftedMaxMs) + fmt(" (stop %.1f ms)", s80.longest)
                        : (stall80.idealWhy.empty() ? "-" : stall80.idealWhy),
        stall80.idealOk && stall80.idealShiftedMaxMs <= 0.1 && std::abs(stall80.idealShiftMs) <= s80.longest + 0.1);

    const Measured all = measure(dir, "allcores", false);
    const QString loops = readText(dir + "/allcores.loops");
    set("10. every core busy (one busy loop per core, normal priority), 60 s passage: dropouts", "0",
        all.ok ? fmt("%.0f", all.dropouts) + " (" + loops.toStdString() + " loops)" : "no recording", all.ok && all.dropouts == 0);
    set("10.   worst edge off the ideal rhythm in that run", "<= 0.1 ms", all.idealOk ? fmt("%.3f ms", all.idealMaxMs) : (all.idealWhy.empty() ? "-" : all.idealWhy),
        all.idealOk && all.idealMaxMs <= 0.1);
}

}  // namespace

// dittley_sound_report <label>=<run dir> ...   one column per set-up, in the order given
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::vector<Setup> setups;
    for (int k = 1; k < argc; ++k) {
        const QString arg = QString::fromLocal8Bit(argv[k]);
        const auto eq = arg.indexOf('=');
        Setup s;
        s.label = eq > 0 ? arg.left(eq).toStdString() : "run";
        s.dir = eq > 0 ? arg.mid(eq + 1) : arg;
        s.quantum = readText(s.dir + "/quantum.txt").toInt();
        setups.push_back(s);
    }
    Table table(setups.size());
    for (std::size_t k = 0; k < setups.size(); ++k) measureSetup(table, k, setups[k]);
    // In short, first: what a listener notices on each set-up, and what the program costs there.
    table.printShort(setups, {"0. every recording", "1. rhythm, 20 wpm", "3. rise", "3. dropouts", "3. keyed spectrum strongest",
                              "5. CPU of the whole program", "5.   its wake-ups", "6. latency: Alt+M", "6. the display",
                              "9. ten 40 ms", "9.   text decoded", "9. one 80 ms", "9.   at most", "10. every core",
                              "10.   worst"});
    table.print(setups);
    std::printf("\nThe driver is dittley_sound_driver (real PlayMorse, SteadyClock, the program's voice; headless\n"
                "window pumping Qt events in each yield); the whole program is dittley itself, played from its\n"
                "window (bench/playing_cpu.sh).\n");
    return 0;
}
