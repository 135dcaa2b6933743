/*
 * Builds the candidate paths for the help file and lets the caller's exists test choose between
 * them; helpFilePathOfProgram supplies the real folder and a test on the disk.
 */
#include "shell/help/help_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Where an installation puts the help file, relative to the program's folder; the build
// passes the value that matches its install layout.
#ifndef DITTLEY_HELP_DATA_DIR
#define DITTLEY_HELP_DATA_DIR "../share/dittley"
#endif

namespace shell {

QString composeHelpFilePath(const QString& programFolder) {
    // Converted first, so that on Windows a folder given as C:/ ends in the separator that
    // endsWith looks for.
    const QString folder = QDir::toNativeSeparators(programFolder);
    const QChar separator = QDir::separator();
    const QString between = folder.endsWith(separator) ? QString() : QString(separator);
    return folder + between + kHelpFileName;
}

QString locateHelpFile(const QString& programFolder, const QString& dataFolder,
                       const std::function<bool(const QString&)>& exists) {
    const QString beside = composeHelpFilePath(programFolder);
    if (exists(beside)) return beside;
    // cleanPath folds the dots away: /opt/d/bin with ../share/dittley gives
    // /opt/d/share/dittley/Dittleyhelp.html.
    const QString installed =
        QDir::toNativeSeparators(QDir::cleanPath(QDir(programFolder).filePath(dataFolder + '/' + kHelpFileName)));
    if (exists(installed)) return installed;
    return beside;
}

QString helpFilePathOfProgram() {
    // The folder is known only once the application object exists; isFile turns down a directory
    // of the same name.
    return locateHelpFile(QCoreApplication::applicationDirPath(), QStringLiteral(DITTLEY_HELP_DATA_DIR),
                          [](const QString& path) { return QFileInfo(path).isFile(); });
}

}  // namespace shell
