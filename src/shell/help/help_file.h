#pragma once
#include <QString>
#include <functional>

namespace shell {

// The help file's name, beside the program or in its shared data folder.
inline const QString kHelpFileName = QStringLiteral("Dittleyhelp.html");

// The help file's full path in the given program folder. A folder that already ends in the
// separator (a root folder) gets no second one.
QString composeHelpFilePath(const QString& programFolder);

// Where the help file of a program in `programFolder` is: beside the program (a build tree),
// else in the data folder that an installation puts beside bin/ (`dataFolder`, relative to the
// program's folder). When neither holds it, the path beside the program, so that the viewer
// names the file it could not open.
QString locateHelpFile(const QString& programFolder, const QString& dataFolder,
                       const std::function<bool(const QString&)>& exists);

// The help file of the running program.
QString helpFilePathOfProgram();

}  // namespace shell
