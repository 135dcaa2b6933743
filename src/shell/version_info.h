#pragma once
#include <QString>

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

const VersionInfo& versionInfo();

// Major "." minor, the way the banner and About show a version: "2.0".
QString shortVersion(const VersionInfo& info);

}  // namespace shell
