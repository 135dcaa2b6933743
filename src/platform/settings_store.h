#pragma once
#include <QHash>
#include <QString>

namespace platform {

// The per-application settings store: text values by application, section and key.
struct SettingsStore {
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& application, const QString& section, const QString& key,
                         const QString& fallback) = 0;
    virtual void write(const QString& application, const QString& section, const QString& key,
                       const QString& value) = 0;
};

// INI files where QSettings keeps a user's settings ($XDG_CONFIG_HOME/<application>/<application>.ini).
// QSettings rewrites the whole file on every write, keeping only what it could parse, and would
// block opening a FIFO. So each file is judged once, before QSettings touches it: one that is not
// a plain readable file of a sane size is neither read nor written; one that is readable but not
// plain INI text is read for what it holds and never rewritten.
class IniSettingsStore final : public SettingsStore {
public:
    QString read(const QString& application, const QString& section, const QString& key,
                 const QString& fallback) override;
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;

    // The largest settings file that is read; ours holds some sixty bytes.
    static constexpr qint64 kLargestFile = 1 << 20;

private:
    struct Verdict {
        bool readable = true;
        bool writable = true;
        bool failureTold = false;  // a write that failed is logged once, not once a value
    };
    Verdict verdictFor(const QString& application);

    QHash<QString, Verdict> m_verdicts;  // by file path
};

// Whether QSettings can rewrite this INI text without losing any of it but its comments: valid
// UTF-8 whose every line is blank, a comment, a [section] or a key=value.
bool isPlainIniText(const QByteArray& bytes);

}  // namespace platform
