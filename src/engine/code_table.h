#pragma once
#include <array>
#include <string>

namespace engine {

// Character code to Morse text of "." and "-". The space entry is one blank, which the
// player sounds as a word space; characters without a code get the empty text.
class CodeTable {
public:
    static constexpr int kEntries = 257;

    // Empty until built: the main window builds the table in its load sequence.
    void build();
    static CodeTable built();

    // Never fails: codes above 255 (the program reads Unicode text) have no Morse code.
    const std::string& lookup(char32_t character) const;

private:
    std::array<std::string, kEntries> m_entries;
};

}  // namespace engine
