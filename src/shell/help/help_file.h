#pragma once
#include <QString>

namespace shell {

// The help file lies beside the program under this name.
inline const QString kHelpFileName = QStringLiteral("Dittleyhelp.html");

// The help file's full path in the given program folder. A folder that already ends in the
// separator (a root folder) gets no second one.
QString composeHelpFilePath(const QString& programFolder);

// The help file beside the running program.
QString helpFilePathOfProgram();

}  // namespace shell
