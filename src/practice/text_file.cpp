#include "practice/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/play_morse.h"
#include "practice/play_control.h"

namespace practice {

namespace {

constexpr std::size_t kBufferLength = kFileBufferLength;
constexpr char32_t kCarriageReturn = U'\r';
constexpr char32_t kLineFeed = U'\n';
const std::u32string kIndent = U"  ";
const std::u32string kLineEnd = U"\r\n";

// Every accepted piece is longer than what it took from the file (two blanks and CR LF against
// a line end of one or two characters), so each accepted line and its end lie within the file's
// first kBufferLength characters, and so does the part kept of a line cut short. A character takes
// at most four bytes, so reading stops at this many bytes, where the room would stop it anyway.
constexpr qint64 kBytesThatDecide = qint64{kFileBufferLength} * 4;

const QString kFileErrorMessage = QStringLiteral("Could not read the text file \"%1\": %2.");
const QString kNotARegularFile = QStringLiteral("Not a regular file");
const QString kFileCutNote = QStringLiteral(
    "Only the first %1 characters of \"%2\" were loaded. A loaded text holds at most %3 characters, "
    "counting the two blanks and the line end that each line is given.");

// One character from the bytes at i: a valid UTF-8 sequence, or else the byte itself, so that
// 8-bit text written in Latin-1 keeps its codes.
char32_t decodeAt(QByteArrayView bytes, qsizetype& i) {
    const auto byteAt = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i++);
    if (lead < 0x80) return lead;
    struct Form { unsigned char mask, bits; int extra; char32_t shortest; };
    static constexpr Form kForms[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
    const Form* form = nullptr;
    for (const Form& f : kForms)
        if ((lead & f.mask) == f.bits) form = &f;
    if (form == nullptr) return lead;
    const int extra = form->extra;
    char32_t code = lead & static_cast<unsigned char>(~form->mask);
    if (i + extra > bytes.size()) return lead;
    for (int k = 0; k < extra; ++k) {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) return lead;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and codes past the last plane are not UTF-8 either.
    if (code < form->shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return lead;
    i += extra;
    return code;
}

// Opens only a regular file. A FIFO would block the open until some writer came, and a device
// such as /dev/zero would never end: both would freeze the program, so they are refused as
// unreadable. The check is made on the opened file, so nothing can be swapped in after it.
bool openRegularFile(QFile& file, const QString& path, QString& reason) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : kNotARegularFile;
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

// The start of the file that decides its text, or the reason it could not be read.
std::optional<QByteArray> readFileStart(const QString& path, QString& reason) {
    QFile file;
    if (!openRegularFile(file, path, reason)) return std::nullopt;
    QByteArray bytes;
    while (bytes.size() < kBytesThatDecide) {
        const QByteArray chunk = file.read(kBytesThatDecide - bytes.size());
        if (chunk.isEmpty()) break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

PreparedText prepareFile(QByteArrayView bytes) {
    PreparedText prepared;
    std::u32string& text = prepared.text;
    std::u32string line;
    std::size_t writePosition = 1;
    qsizetype i = 0;
    while (i < bytes.size()) {
        line.clear();
        std::size_t lineEnd = 0;  // the characters of the line's end in the file
        while (i < bytes.size()) {
            const char32_t c = decodeAt(bytes, i);
            if (c == kLineFeed) {
                lineEnd = 1;
                break;
            }
            if (c == kCarriageReturn) {
                lineEnd = 1;
                if (i < bytes.size() && bytes[i] == '\n') {
                    ++i;
                    lineEnd = 2;
                }
                break;
            }
            line.push_back(c);
        }
        const std::size_t pieceLength = kIndent.size() + line.size() + kLineEnd.size();
        const bool fits = writePosition + pieceLength < kBufferLength;
        if (!fits) {
            prepared.whole = false;
            // A line too long for even the whole room would otherwise be lost whole, and a file
            // of one such line would load as nothing: it keeps what fits, and reading ends there.
            const std::size_t room = kBufferLength - 1 - writePosition;
            if (1 + pieceLength < kBufferLength || room <= kIndent.size() + kLineEnd.size()) break;
            line.resize(room - kIndent.size() - kLineEnd.size());
        }
        text += kIndent;
        text += line;
        text += kLineEnd;
        if (!fits) {
            prepared.fileCharacters += line.size();
            break;
        }
        prepared.fileCharacters += line.size() + lineEnd;
        writePosition += pieceLength;
    }
    return prepared;
}

QString fileCutNote(const QString& fullPath, std::size_t fileCharacters) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return kFileCutNote.arg(english.toString(static_cast<qulonglong>(fileCharacters)), QFileInfo(fullPath).fileName(),
                            english.toString(kFileBufferLength));
}

void LoadTextFile_Click(MainWindowPort& w) {
    clearEval(w);
    const QString fullPath = w.chooseFile(kSelectTextFileCaption);
    std::optional<PreparedText> prepared;
    if (!fullPath.isEmpty()) {
        QString reason;
        const auto bytes = readFileStart(fullPath, reason);
        if (!bytes) {
            // The previous text stays loaded, and the panel goes on naming it.
            w.reportFileError(kFileErrorMessage.arg(QDir::toNativeSeparators(fullPath), reason));
            return;
        }
        prepared = prepareFile(*bytes);
        w.shared().FileText = std::move(prepared->text);
    }
    w.shared().FileLoaded = 1;
    w.setFilePath(fullPath);
    w.setFileStatus(kNotPlaying);
    ViewTextFile_Click(w);
    // The limit stays, but a text that lacks part of its file does not pass for the whole file.
    if (prepared && !prepared->whole) w.showNote(fileCutNote(fullPath, prepared->fileCharacters));
}

void PlayTextFile_Click(MainWindowPort& w) {
    clearEval(w);
    if (w.shared().FileLoaded == 1) {
        w.clearPrint();
        w.setFileStatus(engine::kPlayingTextFile);
        w.shared().PlayText = w.shared().FileText;
        engine::PlayMorse(w);
        w.setFileStatus(kFinishedPlayingTextFile);
    } else {
        w.setFileStatus(kNoFileIsLoaded);
    }
}

void ViewTextFile_Click(MainWindowPort& w) {
    clearEval(w);
    if (!w.fileShown()) {
        w.setText3(engine::toQString(w.shared().FileText));
        w.setFileShown(true);
    } else {
        w.setText3(QString());
        w.setFileShown(false);
    }
}

}  // namespace practice
