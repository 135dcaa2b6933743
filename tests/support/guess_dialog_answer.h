#pragma once
// Answers the letter entry dialog from inside its modal loop, every time one is shown while
// this object lives. Whatever the answer does, a dialog still open afterwards is confirmed, so
// a failing test cannot hang.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "practice/get_guess_frm.h"

namespace fakes {

class GuessDialogAnswer final : public QObject {
public:
    using Answer = std::function<void(practice::GetGuessFrm&)>;
    explicit GuessDialogAnswer(Answer answer) : m_answer(std::move(answer)) { qApp->installEventFilter(this); }
    ~GuessDialogAnswer() override { qApp->removeEventFilter(this); }

    int shown = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<practice::GetGuessFrm*>(watched);
        if (dialog == nullptr || event->type() != QEvent::Show) return false;
        ++shown;
        // Answered once the modal loop runs, as a user would.
        QTimer::singleShot(0, dialog, [this, d = QPointer<practice::GetGuessFrm>(dialog)] {
            m_answer(*d);
            if (d && d->isVisible()) {
                ADD_FAILURE() << "the letter entry dialog was left open";
                d->OK->click();
            }
        });
        return false;
    }

private:
    Answer m_answer;
};

}  // namespace fakes
