/*
 * Checks the engine's character-to-code table and the durations worked out from a dot length. The
 * table tests share one built table and compare lookups with codes written out here, then count
 * the filled entries so that an extra one shows up too. The timing tests use plain values, with no
 * clock or sound: a dot length gives a Timing, and elementOf picks from it what one code character
 * needs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/code_table.h"
#include "engine/timing.h"

namespace {

const engine::CodeTable table = engine::CodeTable::built();

TEST(CodeTable, LettersOfBothCasesShareTheInternationalCodes) {
    const char* codes[26] = {".-",   "-...", "-.-.", "-..", ".",   "..-.", "--.",  "....", "..",
                             ".---", "-.-",  ".-..", "--",  "-.",  "---",  ".--.", "--.-", ".-.",
                             "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
    for (int n = 0; n < 26; ++n) {
        EXPECT_EQ(table.lookup(U'A' + n), codes[n]) << char('A' + n);
        EXPECT_EQ(table.lookup(U'a' + n), codes[n]) << char('a' + n);
    }
}

TEST(CodeTable, DigitsAndSignsAsListed) {
    const std::pair<char32_t, const char*> cases[] = {
        {U'0', "-----"},  {U'1', ".----"},   {U'2', "..---"},  {U'3', "...--"},  {U'4', "....-"},
        {U'5', "....."},  {U'6', "-...."},   {U'7', "--..."},  {U'8', "---.."},  {U'9', "----."},
        {U'\r', ".-.-.."}, {U' ', " "},      {U'"', ".-..-."}, {U'$', "...-..-"}, {U'\'', ".----."},
        {U'(', "-.--."},  {U')', "-.--.-"},  {U'+', ".-.-."},  {U',', "--..--"}, {U'-', "-....-"},
        {U'.', ".-.-.-"}, {U'/', "-..-."},   {U':', "---..."}, {U';', "-.-.-."}, {U'=', "-...-"},
        {U'?', "..--.."}, {U'_', "..--.-"},
    };
    for (const auto& [c, code] : cases) EXPECT_EQ(table.lookup(c), code) << static_cast<int>(c);
}

// The 79 are 26 letters in two cases (52), 10 digits and the 17 signs listed in the test above,
// carriage return and space among them.
TEST(CodeTable, ExactlySeventyNineFilledEntriesAllDistinctOutsideTheCasePairs) {
    int filled = 0;
    std::set<std::string> distinct;
    for (char32_t c = 0; c <= 255; ++c) {
        const std::string& code = table.lookup(c);
        if (code.empty()) continue;
        ++filled;
        // Lower-case letters are counted but not inserted, since each repeats its capital's code
        // and would fail as a duplicate.
        if (!(c >= U'a' && c <= U'z')) {
            EXPECT_TRUE(distinct.insert(code).second) << "shared code " << code;
        }
    }
    EXPECT_EQ(filled, 79);
}

// Values above 255 must not wrap into the table: cut to its low byte, 0x1F600 would become 0 and
// 0x20AC would become 0xAC.
TEST(CodeTable, CharactersWithoutACodeGiveTheEmptyText) {
    for (char32_t c : {U'\n', U'\t', U'!', U'@', U'&', U'*', U'#', U'%', U'<', U'>', U'{', char32_t{0},
                       char32_t{233} /* é */, char32_t{255}, char32_t{256}, char32_t{0x20AC}, char32_t{0x1F600},
                       char32_t{0xFFFFFFFF}})
        EXPECT_EQ(table.lookup(c), "") << static_cast<std::uint32_t>(c);
}

TEST(CodeTable, IsEmptyUntilBuilt) {
    const engine::CodeTable unbuilt;
    EXPECT_EQ(unbuilt.lookup(U'E'), "");
}

// Each row is the dot length times 1, 3, 3, 6, 12, 9 and 21; for option 4, 13 gives 39, 39, 78,
// 156, 117 and 273.
TEST(Timing, EverySpeedOptionDerivesItsValuesFromTheDotLength) {
    struct Row { int option; engine::Timing t; };
    const Row rows[] = {
        {1, {67, 201, 201, 402, 804, 603, 1407}},
        {2, {33, 99, 99, 198, 396, 297, 693}},
        {3, {19, 57, 57, 114, 228, 171, 399}},
        {4, {13, 39, 39, 78, 156, 117, 273}},
    };
    // The option number indexes kDotLengthOfOption directly, from 1 to 4.
    for (const auto& r : rows)
        EXPECT_EQ(engine::Timing::fromDotLength(engine::kDotLengthOfOption[r.option]), r.t) << r.option;
    EXPECT_EQ(engine::kLoadTiming, rows[0].t);
    EXPECT_EQ(engine::kLoadToneFrequency, 1000);
}

TEST(ElementOf, DotsDashesAndRestsTakeTheirLengthsAndWaits) {
    // At 20 wpm: "T A" is a dash, the word space's rest, a dot and a dash.
    const engine::Timing t = engine::Timing::fromDotLength(13);
    struct Case { char element; engine::Element sounds; };
    // Waits are 6 dot lengths after a dot, 12 after a dash and 21 after a rest, which lasts as
    // many counts as a dash.
    const Case cases[] = {
        {'-', {39, 156, false}},
        {' ', {39, 273, true}},
        {'.', {13, 78, false}},
        {'?', {39, 273, true}},  // anything but a dot or a dash rests
    };
    for (const auto& c : cases) {
        const engine::Element e = engine::elementOf(c.element, t);
        EXPECT_EQ(e, c.sounds) << c.element << ": " << e.length << " counts, " << e.wait << " ms, rest " << e.rest;
    }
}

}  // namespace
