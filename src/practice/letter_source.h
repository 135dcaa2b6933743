#pragma once

namespace practice {

// Where the self-tests draw their letters: reseeded at every question, then one uniform draw
// of n in 0..25 (the letter with code 65 + n). Tests replace it to fix the letter.
struct LetterSource {
    virtual ~LetterSource() = default;
    virtual void reseed() = 0;
    virtual int draw() = 0;  // 0 to 25
};

}  // namespace practice
