#pragma once
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <string>

#include "practice/main_window_port.h"

namespace practice {

// Captions of the text file panel. "Playing text file" and "Paused" belong to the player,
// which switches between them during a pause (engine::kPlayingTextFile, engine::kPaused).
inline const QString kLoadTextFileCaption = QStringLiteral("&Load File");
inline const QString kPlayTextFileCaption = QStringLiteral("Play &File");
inline const QString kViewFileCaption = QStringLiteral("&View File");
inline const QString kHideFileCaption = QStringLiteral("&Hide File");
inline const QString kFilePathAtStartUp = QStringLiteral("None");
inline const QString kFileStatusAtStartUp = QStringLiteral("No file loaded to play");
inline const QString kNotPlaying = QStringLiteral("Not playing");
inline const QString kFinishedPlayingTextFile = QStringLiteral("Finished playing text file");
inline const QString kNoFileIsLoaded = QStringLiteral("No file is loaded");
inline const QString kSelectTextFileCaption = QStringLiteral("select a text file");

// The room a loaded text has: its pieces are laid end to end from position 1, and a piece that
// would reach position kFileBufferLength - 1 is refused, so the text is at most 31998 characters.
inline constexpr int kFileBufferLength = 32000;

// A file's text as it is shown and played, and how much of the file it holds.
struct PreparedText {
    std::u32string text;
    bool whole = true;                // every character of the file is in the text
    std::size_t fileCharacters = 0;   // the file's characters in the text, line ends included
};

// Turns a file's bytes into the text that is shown and played: each line (ended by CR LF, LF
// or CR) becomes two blanks + line + CR LF, in file order, up to the first piece that does not
// fit that room. A line that could not fit even on its own is cut to the room left, so a file
// that is not empty never gives an empty text. Bytes are read as UTF-8, and as Latin-1
// wherever they are not valid UTF-8. Lengths count characters.
PreparedText prepareFile(QByteArrayView bytes);
inline std::u32string prepareFileText(QByteArrayView bytes) { return prepareFile(bytes).text; }

// The note that tells how much of a file too long for the room was loaded.
QString fileCutNote(const QString& fullPath, std::size_t fileCharacters);

// The buttons of the text file panel.
void LoadTextFile_Click(MainWindowPort& w);
void PlayTextFile_Click(MainWindowPort& w);
void ViewTextFile_Click(MainWindowPort& w);

}  // namespace practice
