#include "shell/help/help_file.h"

#include <QCoreApplication>
#include <QDir>

namespace shell {

QString composeHelpFilePath(const QString& programFolder) {
    const QString folder = QDir::toNativeSeparators(programFolder);
    const QChar separator = QDir::separator();
    const QString between = folder.endsWith(separator) ? QString() : QString(separator);
    return folder + between + kHelpFileName;
}

QString helpFilePathOfProgram() { return composeHelpFilePath(QCoreApplication::applicationDirPath()); }

}  // namespace shell
