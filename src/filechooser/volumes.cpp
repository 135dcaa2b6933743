#include "filechooser/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace filechooser {

QStringList SystemVolumes::roots() const {
    QStringList result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Bind mounts of single files show up as volumes too; only folders can be browsed.
        if (!volume.isValid() || !QFileInfo(volume.rootPath()).isDir()) continue;
        const QString root = QDir::toNativeSeparators(volume.rootPath());
        if (!result.contains(root)) result.append(root);
    }
    result.sort(Qt::CaseInsensitive);
    return result;
}

QString SystemVolumes::rootOf(const QString& path) const {
    const QStorageInfo volume(QDir::fromNativeSeparators(path));
    return volume.isValid() ? QDir::toNativeSeparators(volume.rootPath()) : QString();
}

}  // namespace filechooser
