#pragma once
#include <QString>
#include <cstdint>
#include <string>

#include "engine/code_table.h"
#include "engine/timing.h"

namespace engine {

// The program's shared data, owned by the main window from its load to the end of the run.
// Texts the player walks are kept as code points, so positions and lengths count characters.
struct SharedValues {
    std::u32string PlayText;
    CodeTable codeTable;
    Timing timing = kLoadTiming;
    int ToneFrequency = kLoadToneFrequency;
    bool LoadingSettings = false;
    QString GuessText;
    std::u32string FileText;
    std::int16_t FileLoaded = 0;
    QString HelpFilePath;
};

inline std::u32string toText(const QString& s) { return s.toStdU32String(); }
inline QString toQString(const std::u32string& s) { return QString::fromStdU32String(s); }

}  // namespace engine
