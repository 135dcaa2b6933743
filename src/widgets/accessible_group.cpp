#include "widgets/accessible_group.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <algorithm>

#include "widgets/accessible_factory.h"

namespace widgets {

namespace {

class AccessibleGroupPanel final : public QAccessibleWidget {
public:
    explicit AccessibleGroupPanel(GroupPanel* panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}
};

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(w->window());
}

// The widget that Tab came from (or Backtab, going the other way).
QWidget* neighbour(QWidget* w, bool before) {
    QWidget* n = w;
    do {
        n = before ? n->previousInFocusChain() : n->nextInFocusChain();
    } while (n != w && !takesTab(n));
    return n;
}

}  // namespace

GroupPanel::GroupPanel(QWidget* parent) : QFrame(parent) { registerAccessible<GroupPanel, AccessibleGroupPanel>(); }

OptionGroupTabbing::OptionGroupTabbing(std::vector<QAbstractButton*> options)
    : QObject(options.empty() ? nullptr : options.front()), m_options(std::move(options)) {
    // The key is taken before the focused widget sees it, so no option is focused on the way.
    qApp->installEventFilter(this);
    groups().push_back(this);
}

OptionGroupTabbing::~OptionGroupTabbing() { std::erase(groups(), this); }

std::vector<OptionGroupTabbing*>& OptionGroupTabbing::groups() {
    static std::vector<OptionGroupTabbing*> all;
    return all;
}

// A group entered by Tab is entered at its selected option.
QWidget* OptionGroupTabbing::entryOf(QWidget* w) {
    for (const OptionGroupTabbing* g : groups())
        if (g->isOption(w)) {
            QAbstractButton* checked = g->checkedOption();
            return checked != nullptr ? checked : w;
        }
    return w;
}

bool OptionGroupTabbing::isOption(const QWidget* w) const {
    return std::find(m_options.begin(), m_options.end(), w) != m_options.end();
}

QAbstractButton* OptionGroupTabbing::checkedOption() const {
    for (QAbstractButton* o : m_options)
        if (o->isChecked() && takesTab(o)) return o;
    return nullptr;
}

bool OptionGroupTabbing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || m_options.empty()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
    QWidget* focus = QApplication::focusWidget();
    if ((!tab && !backtab) || focus == nullptr || watched != focus || focus->window() != m_options.front()->window())
        return false;
    // Widgets that keep Tab for themselves (a text box that types it) are left alone.
    if (const auto* edit = qobject_cast<QPlainTextEdit*>(focus); edit != nullptr && !edit->tabChangesFocus()) return false;
    const bool forward = tab;
    QWidget* target = nullptr;
    if (isOption(focus)) {
        // Out of the group: on past its last option, or back before its first one.
        QWidget* out = focus;
        while (isOption(out)) {
            QWidget* next = neighbour(out, !forward);
            if (next == focus) return false;
            out = next;
        }
        target = entryOf(out);
    } else if (QWidget* next = neighbour(focus, !forward); isOption(next)) {
        target = checkedOption();
    }
    if (target == nullptr) return false;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace widgets
