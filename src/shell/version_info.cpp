#include "shell/version_info.h"

#include "version.h"

namespace shell {

const VersionInfo& versionInfo() {
    static const VersionInfo info{
        QString::fromUtf8(DITTLEY_PRODUCT_NAME),
        QString::fromUtf8(DITTLEY_APPLICATION_TITLE),
        QString::fromUtf8(DITTLEY_COMMENTS),
        QString::fromUtf8(DITTLEY_COPYRIGHT),
        DITTLEY_VERSION_MAJOR,
        DITTLEY_VERSION_MINOR,
        DITTLEY_VERSION_TWEAK,
    };
    return info;
}

QString shortVersion(const VersionInfo& info) {
    return QString::number(info.major) + QLatin1Char('.') + QString::number(info.minor);
}

}  // namespace shell
