#include "practice/self_test.h"

#include "engine/play_morse.h"
#include "practice/play_control.h"

namespace practice {

namespace {

constexpr char32_t kFirstLetter = U'A';

void showVerdict(MainWindowPort& w, const QString& caption) {
    w.setEvalCaption(caption);
    w.setEvalVisible(true);
}

// Every question starts from a fresh seed.
char32_t drawLetter(LetterSource& source) {
    source.reseed();
    return kFirstLetter + static_cast<char32_t>(source.draw());
}

}  // namespace

QString normaliseGuess(const QString& guess) {
    if (guess.size() == 1 && guess[0] >= QLatin1Char('a') && guess[0] <= QLatin1Char('z')) return guess.toUpper();
    return guess;
}

QString verdict(const QString& guess, const QString& answer) {
    return (guess == answer ? kCorrectAnswerIs : kIncorrectAnswerIs) + answer;
}

void TestRcv_Click(MainWindowPort& w) {
    clearEval(w);
    engine::SharedValues& shared = w.shared();
    shared.PlayText = std::u32string(1, drawLetter(w.letterSource()));
    engine::PlayMorse(w);

    w.showGuessDialog(kEnterLetter);
    shared.GuessText = normaliseGuess(shared.GuessText);
    // PlayText, not the drawn letter: an edit of the message box during the letter replaced it.
    showVerdict(w, verdict(shared.GuessText, engine::toQString(shared.PlayText)));
}

void TestSend_Click(MainWindowPort& w) {
    clearEval(w);
    engine::SharedValues& shared = w.shared();
    const char32_t letter = drawLetter(w.letterSource());
    shared.PlayText = std::u32string(1, letter);

    w.showGuessDialog(kEnterCodeFor + engine::toQString(shared.PlayText));
    // A blank never matches a code, so an empty entry is never right.
    if (shared.GuessText.isEmpty()) shared.GuessText = QStringLiteral(" ");
    shared.GuessText = normaliseGuess(shared.GuessText);
    const QString expected = QString::fromLatin1(shared.codeTable.lookup(letter));
    showVerdict(w, verdict(shared.GuessText, expected));
}

}  // namespace practice
