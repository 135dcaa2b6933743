#include "filechooser/path_rules.h"

namespace filechooser {

QString nativePath(const QString& path, const QString& base) {
    if (path.isEmpty()) return {};
    const QDir dir(base.isEmpty() ? QDir::currentPath() : QDir::fromNativeSeparators(base));
    return QDir::toNativeSeparators(
        QDir::cleanPath(dir.absoluteFilePath(QDir::fromNativeSeparators(path))));
}

QString selectedPattern(const QString& entry) {
    // Positions count from 1; a missing "(" reads as position 0, so the text then starts at 1.
    const qsizetype start = entry.indexOf(u'(') + 2;
    const qsizetype stop = entry.indexOf(u')') + 1;
    if (stop > start) return entry.mid(start - 1, stop - start).trimmed();
    return QString::fromLatin1(kAnyFilePattern);
}

QString resultPath(const QString& folder, const QString& name, QChar sep) {
    return folder.endsWith(sep) ? folder + name : folder + sep + name;
}

QString shortenedFolder(const QString& folder, const QString& volumeRoot, QChar sep) {
    QString head = volumeRoot;
    if (!head.isEmpty() && !head.endsWith(sep)) head += sep;
    if (head.isEmpty() || !folder.startsWith(head)) head = folder.left(folder.indexOf(sep) + 1);
    QString rest = folder.mid(head.size());
    for (qsizetype cut = rest.indexOf(sep); cut >= 0; cut = rest.indexOf(sep)) rest = rest.mid(cut + 1);
    return head + QStringLiteral("...") + sep + rest;
}

}  // namespace filechooser
