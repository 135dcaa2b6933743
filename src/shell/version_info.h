#pragma once
#include <QString>
#include <optional>

namespace shell {

// What the version resource of the program file says about it.
struct VersionInfo {
    QString productName;
    QString title;
    QString comments;
    QString copyright;
    int major = 0;
    int minor = 0;
    int revision = 0;  // the fourth number of the file version
};

// The program's own: on Windows read from its file's version resource, elsewhere built in.
const VersionInfo& versionInfo();

#ifdef _WIN32
// The version resource of a program file; nothing when it has none.
std::optional<VersionInfo> readVersionResource(const QString& programFile);
#endif

// Major "." minor, the way the banner and About show a version: "2.0".
QString shortVersion(const VersionInfo& info);

}  // namespace shell
