#pragma once
#include <QChar>
#include <QDir>
#include <QString>

namespace filechooser {

// The entry every type list falls back to, and the pattern of an entry that names none.
inline constexpr char kAllFilesEntry[] = "All Files (*.*)";
inline constexpr char kAnyFilePattern[] = "*.*";

// Folder label: captions wider than this are shortened to root, "...", last folder.
inline constexpr int kDirLabelMaxTwips = 2200;

// A path made absolute (against base, or the process's current folder), cleaned and written
// with the platform's separator. "" stays "".
QString nativePath(const QString& path, const QString& base = QString());

// The pattern between the first "(" and the first ")" of a type entry, or "*.*" when there
// is none; surrounding blanks are trimmed.
QString selectedPattern(const QString& entry);

// folder + name, without doubling the separator after a volume root.
QString resultPath(const QString& folder, const QString& name, QChar sep = QDir::separator());

// The folder shown as its volume root, "...", and its last folder name.
QString shortenedFolder(const QString& folder, const QString& volumeRoot,
                        QChar sep = QDir::separator());

}  // namespace filechooser
