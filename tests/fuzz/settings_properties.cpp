#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "engine/settings.h"
#include "engine/timing.h"
#include "platform/settings_store.h"
#include "properties.h"

namespace fuzzing {

namespace {

// A store that lets every read and write through to the real INI store and counts the writes.
class CountingStore final : public platform::SettingsStore {
public:
    platform::IniSettingsStore ini;
    int writes = 0;
    QString read(const QString& app, const QString& section, const QString& key, const QString& fallback) override {
        return ini.read(app, section, key, fallback);
    }
    void write(const QString& app, const QString& section, const QString& key, const QString& value) override {
        ++writes;
        ini.write(app, section, key, value);
    }
};

// The options of the main window as plain values, with every call the load makes counted.
class Options final : public engine::OptionsWindow {
public:
    int speed = 0, tone = 1000;  // the design-time selection
    int speedSelections = 0, toneSelections = 0;
    bool codeOn = true, lettersOn = true;
    QStringList messages;
    engine::SharedValues values;
    CountingStore store;

    int selectedSpeedOption() const override { return speed; }
    void selectSpeedOption(int index) override { ++speedSelections; speed = index; }
    int selectedToneOption() const override { return tone; }
    void selectToneOption(int hertz) override { ++toneSelections; tone = hertz; }
    bool showCodeOnChecked() const override { return codeOn; }
    void setShowCodeChecks(bool on) override { codeOn = on; }
    bool showLettersOnChecked() const override { return lettersOn; }
    void setShowLettersChecks(bool on) override { lettersOn = on; }
    void messageBox(const QString& text) override { messages << text; }
    engine::SharedValues& shared() override { return values; }
    platform::SettingsStore& settings() override { return store; }
};

// A key as QSettings files it: "Code/1/" and "Code//1" are the key "Code/1".
QString normalKey(const QString& key) { return key.split(u'/', Qt::SkipEmptyParts).join(u'/'); }

// Every key and value QSettings reads from the file.
std::map<QString, QString> valuesIn(const QString& file) {
    QSettings s(file, QSettings::IniFormat);
    std::map<QString, QString> all;
    for (const QString& key : s.allKeys()) all[normalKey(key)] = s.value(key).toString();
    return all;
}

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

std::string settingsLoadFault(QByteArrayView ini) {
    // A file left as it is is said once a store, which here is once an input: the properties are
    // what is checked, and a line for each of millions of inputs would only slow the fuzzer.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("dittley.settings=false"));
        return true;
    }();
    (void)quiet;
    // A folder of its own for each input: QSettings caches the files it has parsed by name.
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(engine::kApplication)) return {};
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString file = dir.filePath(engine::kApplication + QLatin1Char('/') + engine::kApplication + ".ini");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini.data(), ini.size()) != ini.size()) return {};
    }
    const QByteArray before = ini.toByteArray();
    const std::map<QString, QString> readable = valuesIn(file);

    Options w;
    engine::LoadSettings(w);
    if (w.speedSelections > 1) return "more than one speed option was selected";
    if (w.toneSelections > 1) return "more than one tone option was selected";
    if (w.speedSelections == 1 && (w.speed < 1 || w.speed > engine::kSpeedOptions)) return "a speed option that does not exist";
    if (w.toneSelections == 1 && w.tone != 333 && w.tone != 667 && w.tone != 1000) return "a tone option that does not exist";
    if (!w.messages.isEmpty()) return "a message was shown while loading";
    if (w.store.writes != 0 || bytesOf(file) != before) return "the settings were written while loading";

    // Saving shows at most the two designed messages and loses nothing it did not change: a file
    // QSettings cannot rewrite whole stays as it was, any other keeps every other value.
    engine::SaveOptions(w);
    for (const QString& m : w.messages)
        if (m != engine::kBadSpeedMessage && m != engine::kBadFrequencyMessage) return "an unexpected message";
    if (w.messages.size() != (w.speed == 0 ? 1 : 0)) return "the speed message does not match the selection";
    const QByteArray after = bytesOf(file);
    if (!platform::isPlainIniText(before)) {
        if (after != before) return "a file that is not plain INI text was rewritten";
    } else {
        const std::map<QString, QString> now = valuesIn(file);
        for (const auto& [key, value] : readable) {
            const bool ours = key == engine::kSpeedSection + "/1" || key == engine::kFrequencySection + "/1" ||
                              key == engine::kCodeSection + "/1" || key == engine::kLettersSection + "/1";
            if (ours) continue;
            const auto kept = now.find(key);
            if (kept == now.end() || kept->second != value)
                return "saving lost the value of " + key.toStdString();
        }
        const auto code = now.find(engine::kCodeSection + "/1");
        if (code == now.end() || code->second != (w.codeOn ? engine::kOn : engine::kOff))
            return "the code display was not saved";
    }
    return {};
}

}  // namespace fuzzing
