#pragma once
// What must hold for every input the two readers of outside data can meet: a text file's bytes
// and a settings file's text. Each check returns the first property the input breaks, or an
// empty string. The fuzzers and the corpus replay call the same checks.
#include <QByteArrayView>
#include <string>

namespace fuzzing {

std::string textFileFault(QByteArrayView bytes);
std::string settingsLoadFault(QByteArrayView ini);

}  // namespace fuzzing
