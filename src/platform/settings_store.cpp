#include "platform/settings_store.h"

#include <QSettings>

namespace platform {

namespace {
QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }
}  // namespace

QString IniSettingsStore::read(const QString& application, const QString& section, const QString& key,
                               const QString& fallback) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    return store.value(path(section, key), fallback).toString();
}

void IniSettingsStore::write(const QString& application, const QString& section, const QString& key,
                             const QString& value) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    store.setValue(path(section, key), value);
    store.sync();  // on disk before the program may end at once
}

}  // namespace platform
