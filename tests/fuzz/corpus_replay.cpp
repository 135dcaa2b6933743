// Feeds every file of a corpus folder to one property check; fails on the first broken input.
// Runs in every build, so the inputs the fuzzers found stay tested without a fuzzer.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "properties.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[1]);
        return 2;
    }
    int broken = 0;
    for (const QString& name : names) {
        QFile f(corpus.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(name));
            ++broken;
            continue;
        }
        const QByteArray bytes = f.readAll();
        const std::string fault = fuzzing::DITTLEY_FUZZ_CHECK(bytes);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), fault.c_str());
            ++broken;
        }
    }
    std::printf("%lld inputs, %d broken\n", static_cast<long long>(names.size()), broken);
    return broken == 0 ? 0 : 1;
}
