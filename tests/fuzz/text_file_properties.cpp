#include <string>

#include "practice/text_file.h"
#include "properties.h"

namespace fuzzing {

namespace {

constexpr std::size_t kLongestText = practice::kFileBufferLength - 2;  // positions 1 to 31998
constexpr std::size_t kPieceFrame = 4;                                  // two blanks and CR LF
// A line whose piece alone reaches the buffer's last position.
constexpr std::size_t kLongestWholeLine = kLongestText - kPieceFrame;

bool isLineEndByte(char b) { return b == '\r' || b == '\n'; }

// The UTF-8 form of c, written independently of the reader's decoder.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Bytes from p up to the next line end or the end of the file: a line's characters take at
// least a quarter and at most all of them (CR and LF never occur inside a UTF-8 sequence).
std::size_t lineBytesFrom(QByteArrayView bytes, std::size_t p) {
    std::size_t n = 0;
    while (p + n < static_cast<std::size_t>(bytes.size()) && !isLineEndByte(bytes[p + n])) ++n;
    return n;
}

}  // namespace

std::string textFileFault(QByteArrayView bytes) {
    const practice::PreparedText prepared = practice::prepareFile(bytes);
    const std::u32string& text = prepared.text;
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (text.size() > kLongestText) return "the text is longer than the buffer allows";
    if (size > 0 && text.empty()) return "a file that is not empty gave an empty text";

    // Walk the pieces and the file side by side: every character of a line must be the next
    // character of the file (its UTF-8 form, or a byte of 8-bit text as itself), and every
    // piece must end where the file's line ends, unless it is the last and was cut to fit.
    std::size_t t = 0;  // in the text
    std::size_t p = 0;  // in the file
    std::size_t pieces = 0;
    std::size_t taken = 0;  // characters of the file in the text, line ends included
    bool cut = false;
    while (t < text.size()) {
        if (cut) return "a piece follows a line that was cut short";
        if (text.compare(t, 2, U"  ") != 0) return "a piece does not begin with two blanks";
        t += 2;
        std::size_t lineLength = 0;
        while (t < text.size() && text[t] != U'\r' && text[t] != U'\n') {
            const char32_t c = text[t];
            const std::string form = utf8(c);
            if (c >= 0x80 && QByteArrayView(bytes).sliced(p).startsWith(QByteArrayView(form.data(), form.size()))) {
                p += form.size();
            } else if (c <= 0xFF && p < size && static_cast<unsigned char>(bytes[p]) == c) {
                ++p;
            } else {
                return "a character of the text is not the next one of the file (at byte " + std::to_string(p) + ")";
            }
            ++t;
            ++lineLength;
            ++taken;
        }
        if (text.compare(t, 2, U"\r\n") != 0) return "a piece does not end in CR LF";
        t += 2;
        ++pieces;
        if (p == size) continue;  // the last line, without a line end
        if (bytes[p] == '\r') {
            const std::size_t end = (p + 1 < size && bytes[p + 1] == '\n') ? 2 : 1;
            p += end;
            taken += end;
        } else if (bytes[p] == '\n') {
            ++p;
            ++taken;
        } else {
            // Only a line that could not fit on its own may be cut, and only to fill the buffer.
            if (t != kLongestText) return "a line was cut short before the buffer was full";
            if (lineLength + lineBytesFrom(bytes, p) <= kLongestWholeLine) return "a line that fits was cut short";
            cut = true;
            p += lineBytesFrom(bytes, p);
        }
    }
    if (pieces > p) return "more pieces than lines read";
    if (text.size() > p + kPieceFrame * pieces) return "the text is longer than its lines and their frames";

    if (!cut && p < size) {
        // Reading stopped early: the next line must not fit in what is left.
        const std::size_t next = lineBytesFrom(bytes, p);
        if (text.size() + kPieceFrame + next <= kLongestText) return "a line that fits was left out";
        if ((next + 3) / 4 > kLongestWholeLine && text.size() + kPieceFrame < kLongestText)
            return "a line too long on its own was left out, not cut to the room left";
    }

    // What the load tells of itself: whole exactly when the text holds all of the file, and the
    // count of the file's characters it holds.
    const bool whole = !cut && p == size;
    if (prepared.whole != whole) return whole ? "a file that fits was said to be cut" : "a cut file was said to be whole";
    if (prepared.fileCharacters != taken) return "the count of the file's characters loaded is not those in the text";
    return {};
}

}  // namespace fuzzing
