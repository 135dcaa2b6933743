#pragma once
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
class IniSettingsStore final : public SettingsStore {
public:
    QString read(const QString& application, const QString& section, const QString& key,
                 const QString& fallback) override;
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;
};

}  // namespace platform
