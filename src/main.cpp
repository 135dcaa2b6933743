#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "shell/application.h"
#include "shell/desktop_session.h"

int main(int argc, char** argv) {
    const std::string missing = shell::missingDesktopSession([](const char* name) { return std::getenv(name); });
    if (!missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return shell::kNoDesktopStatus;
    }
    QApplication app(argc, argv);
    return shell::run(app);
}
