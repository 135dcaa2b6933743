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

// Answers every dialog of type Dialog shown while it lives; `close` ends one that the answer
// left open.
template <class Dialog>
class DialogAnswer : public QObject {
public:
    using Answer = std::function<void(Dialog&)>;
    DialogAnswer(Answer answer, std::function<void(Dialog&)> close)
        : m_answer(std::move(answer)), m_close(std::move(close)) {
        qApp->installEventFilter(this);
    }
    ~DialogAnswer() override { qApp->removeEventFilter(this); }

    int shown = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<Dialog*>(watched);
        if (dialog == nullptr || event->type() != QEvent::Show) return false;
        ++shown;
        // Answered once the modal loop runs, as a user would.
        QTimer::singleShot(0, dialog, [this, d = QPointer<Dialog>(dialog)] {
            m_answer(*d);
            if (d && d->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                m_close(*d);
            }
        });
        return false;
    }

private:
    Answer m_answer;
    std::function<void(Dialog&)> m_close;
};

class GuessDialogAnswer final : public DialogAnswer<practice::GetGuessFrm> {
public:
    explicit GuessDialogAnswer(Answer answer)
        : DialogAnswer(std::move(answer), [](practice::GetGuessFrm& d) { d.OK->click(); }) {}
};

}  // namespace fakes
