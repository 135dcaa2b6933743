#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace engine {

// Character code to Morse text of "." and "-". The space entry is one blank, which the
// player sounds as a word space; characters without a code get the empty text.
class CodeTable {
public:
    // One entry per 8-bit character code: every other code has no Morse code.
    static constexpr std::size_t kEntries = 256;

    // Empty until built: the main window builds the table in its load sequence.
    void build();
    static CodeTable built();

    // Never fails: codes past the table (the program reads Unicode text) have no Morse code.
    const std::string& lookup(char32_t character) const;

private:
    std::array<std::string, kEntries> m_entries;
};

}  // namespace engine
