#pragma once
// A settings store held in memory that records every write in order.
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace fakes {

class MemorySettings final : public platform::SettingsStore {
public:
    QMap<QString, QString> values;  // "Section/key" -> value
    QStringList writes;              // "Section=value", in order

    QString read(const QString& app, const QString& section, const QString& key, const QString& fallback) override {
        reads << app;
        return values.value(section + "/" + key, fallback);
    }
    void write(const QString& app, const QString& section, const QString& key, const QString& value) override {
        reads << app;
        values[section + "/" + key] = value;
        writes << section + "=" + value;
    }
    QStringList reads;  // the application name of every call
};

}  // namespace fakes
