#include <QApplication>

#include "shell/application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return shell::run(app);
}
