#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSettings>
#include <QStringDecoder>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "dittley.settings")

QString path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

// Where QSettings keeps this application's file, found without opening that file: a QSettings of
// a name that has no file yet shows the folder, including a path the program or a test has set.
QString fileOf(const QString& application) {
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, application,
                          application + QStringLiteral(".where"));
    return QFileInfo(probe.fileName()).dir().filePath(application + QStringLiteral(".ini"));
}

}  // namespace

bool isPlainIniText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError() || text.contains(QChar(0))) return false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.count(u']') != 1) return false;
        } else if (!line.contains(u'=') || line.startsWith(u'=')) {
            return false;
        }
    }
    return true;
}

IniSettingsStore::Verdict IniSettingsStore::verdictFor(const QString& application) {
    const QString file = fileOf(application);
    if (const auto known = m_verdicts.constFind(file); known != m_verdicts.cend()) return *known;
    Verdict verdict;
    QString why;  // why the file is not rewritten
    const QFileInfo info(file);
    if (info.isSymLink() && !info.exists()) {
        verdict = {false, false};  // dangling or a loop: writing would replace the link with a file
        why = QStringLiteral("a link that leads to no file");
    } else if (!info.exists()) {
        verdict = {true, true};  // a first run
    } else if (!info.isFile() || info.size() > kLargestFile) {
        verdict = {false, false};  // a folder, a FIFO, a device or not ours
        why = info.isFile() ? QStringLiteral("larger than a settings file") : QStringLiteral("not a plain file");
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            verdict = {false, false};
            why = f.errorString();
        } else {
            const QByteArray bytes = f.read(kLargestFile + 1);
            verdict = {true, f.error() == QFileDevice::NoError && bytes.size() <= kLargestFile && isPlainIniText(bytes)};
            why = f.error() != QFileDevice::NoError ? f.errorString() : QStringLiteral("not plain settings text");
        }
    }
    if (!verdict.writable)
        qCWarning(lcSettings).noquote() << "the settings file" << file
                                        << "is left as it is, and the settings are not kept:" << why;
    m_verdicts.insert(file, verdict);
    return verdict;
}

QString IniSettingsStore::read(const QString& application, const QString& section, const QString& key,
                               const QString& fallback) {
    if (!verdictFor(application).readable) return fallback;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    return store.value(path(section, key), fallback).toString();
}

void IniSettingsStore::write(const QString& application, const QString& section, const QString& key,
                             const QString& value) {
    // A file that may not be rewritten keeps what it holds; the user is not asked about it, the
    // log says it once.
    if (!verdictFor(application).writable) return;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application, application);
    store.setValue(path(section, key), value);
    store.sync();  // on disk before the program may end at once
    if (store.status() != QSettings::NoError && !std::exchange(m_verdicts[fileOf(application)].failureTold, true))
        qCWarning(lcSettings).noquote() << "the settings could not be written to" << store.fileName()
                                        << QStringLiteral("(%1)").arg(QString::fromLatin1(
                                               QMetaEnum::fromType<QSettings::Status>().valueToKey(store.status())));
}

}  // namespace platform
