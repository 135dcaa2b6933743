#pragma once
// Whether a label renders its text as markup: the rule QLabel itself applies to decide.
#include <QLabel>
#include <QTextDocument>

namespace fakes {

inline bool rendersMarkup(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

}  // namespace fakes
