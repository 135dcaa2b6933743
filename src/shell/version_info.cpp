#include "shell/version_info.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

#include "version.h"

namespace shell {

namespace {

VersionInfo builtIn() {
    return VersionInfo{
        QString::fromUtf8(DITTLEY_PRODUCT_NAME),
        QString::fromUtf8(DITTLEY_APPLICATION_TITLE),
        QString::fromUtf8(DITTLEY_COMMENTS),
        QString::fromUtf8(DITTLEY_COPYRIGHT),
        DITTLEY_VERSION_MAJOR,
        DITTLEY_VERSION_MINOR,
        DITTLEY_VERSION_TWEAK,
    };
}

}  // namespace

#ifdef _WIN32
std::optional<VersionInfo> readVersionResource(const QString& programFile) {
    const std::wstring file = programFile.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    // The strings of the resource's first language and code page.
    struct Translation { WORD language, codePage; };
    Translation* translation = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        translation == nullptr || length < sizeof(Translation))
        return std::nullopt;
    const QString table = QStringLiteral("\\StringFileInfo\\%1%2\\")
                              .arg(translation->language, 4, 16, QLatin1Char('0'))
                              .arg(translation->codePage, 4, 16, QLatin1Char('0'));
    const auto string = [&](const char* name) {
        const std::wstring key = (table + QLatin1String(name)).toStdWString();
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) || value == nullptr)
            return QString();
        return QString::fromWCharArray(value, chars > 0 ? static_cast<qsizetype>(chars) - 1 : 0);
    };
    VersionInfo info;
    info.productName = string("ProductName");
    info.title = QString::fromUtf8(DITTLEY_APPLICATION_TITLE);  // the application's, not the file's
    info.comments = string("Comments");
    info.copyright = string("LegalCopyright");
    info.major = HIWORD(fixed->dwFileVersionMS);
    info.minor = LOWORD(fixed->dwFileVersionMS);
    info.revision = LOWORD(fixed->dwFileVersionLS);
    return info;
}
#endif

const VersionInfo& versionInfo() {
#ifdef _WIN32
    // Windows keeps a program's version information in its file, where Explorer shows it too.
    // A program file without one (a test) shows what the build was given.
    static const VersionInfo info = [] {
        wchar_t path[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
        const auto read = n > 0 ? readVersionResource(QString::fromWCharArray(path, static_cast<qsizetype>(n)))
                                : std::nullopt;
        return read.value_or(builtIn());
    }();
#else
    static const VersionInfo info = builtIn();
#endif
    return info;
}

QString shortVersion(const VersionInfo& info) {
    return QString::number(info.major) + QLatin1Char('.') + QString::number(info.minor);
}

}  // namespace shell
