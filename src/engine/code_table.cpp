/*
 * Fills a 256-entry array with Morse text so that a lookup is a plain index by character code.
 * build() writes both constant lists into the array; entries in neither list keep their default
 * empty string, the same answer a code beyond the array gets.
 */
#include "engine/code_table.h"

#include <utility>

namespace engine {

namespace {

constexpr std::pair<char, const char*> kLetters[] = {
    {'A', ".-"},   {'B', "-..."}, {'C', "-.-."}, {'D', "-.."},  {'E', "."},    {'F', "..-."}, {'G', "--."},
    {'H', "...."}, {'I', ".."},   {'J', ".---"}, {'K', "-.-"},  {'L', ".-.."}, {'M', "--"},   {'N', "-."},
    {'O', "---"},  {'P', ".--."}, {'Q', "--.-"}, {'R', ".-."},  {'S', "..."},  {'T', "-"},    {'U', "..-"},
    {'V', "...-"}, {'W', ".--"},  {'X', "-..-"}, {'Y', "-.--"}, {'Z', "--.."},
};

// Line feed is absent, so in a CR LF pair only the carriage return has a code.
constexpr std::pair<char, const char*> kOthers[] = {
    {'0', "-----"},  {'1', ".----"},   {'2', "..---"},  {'3', "...--"},   {'4', "....-"},  {'5', "....."},
    {'6', "-...."},  {'7', "--..."},   {'8', "---.."},  {'9', "----."},   {'\r', ".-.-.."}, {' ', " "},
    {'"', ".-..-."}, {'$', "...-..-"}, {'\'', ".----."}, {'(', "-.--."},  {')', "-.--.-"}, {'+', ".-.-."},
    {',', "--..--"}, {'-', "-....-"},  {'.', ".-.-.-"}, {'/', "-..-."},   {':', "---..."}, {';', "-.-.-."},
    {'=', "-...-"},  {'?', "..--.."},  {'_', "..--.-"},
};

}  // namespace

void CodeTable::build() {
    // Capital and small letters have separate entries with the same code: lookup never folds case.
    for (const auto& [letter, code] : kLetters) {
        m_entries[static_cast<unsigned char>(letter)] = code;
        // The offset relies on contiguous letters: 'Q' gives 81 - 65 + 97 = 113, which is 'q'.
        m_entries[static_cast<unsigned char>(letter - 'A' + 'a')] = code;
    }
    for (const auto& [character, code] : kOthers) m_entries[static_cast<unsigned char>(character)] = code;
}

CodeTable CodeTable::built() {
    CodeTable table;
    table.build();
    return table;
}

const std::string& CodeTable::lookup(char32_t character) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    // The bound is tested before indexing: 255 is the last valid index, while U+20AC (8364) gets
    // the empty text.
    return character < kEntries ? m_entries[character] : none;
}

}  // namespace engine
