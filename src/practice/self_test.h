#pragma once
#include <QString>
#include <string>

#include "practice/main_window_port.h"

namespace practice {

inline const QString kEnterLetter = QStringLiteral("Enter Letter");
inline const QString kEnterCodeFor = QStringLiteral("Enter code for ");
inline const QString kCorrectAnswerIs = QStringLiteral("Correct.  Answer is ");
inline const QString kIncorrectAnswerIs = QStringLiteral("Incorrect. Answer is ");

// A single small letter becomes its capital; every other entry stays exactly as typed.
QString normaliseGuess(const QString& guess);

// The verdict for an entry that has already been normalised: an exact, case-sensitive match.
QString verdict(const QString& guess, const QString& answer);

// The receive test: sounds one random letter, asks which letter it was, shows the verdict in Eval.
void TestRcv_Click(MainWindowPort& w);

// The send test: names one random letter, asks for its code, shows the verdict in Eval.
// Sounds nothing and leaves the display and the play-control buttons alone.
void TestSend_Click(MainWindowPort& w);

}  // namespace practice
