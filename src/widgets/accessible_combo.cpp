#include "widgets/accessible_combo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include "widgets/accessible_factory.h"
#include "widgets/read_only_text.h"

namespace widgets {

namespace {

class AccessibleCombo final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit AccessibleCombo(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    // The list that drops down is the one child, as with Qt's own drop-down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == QAccessible::queryAccessibleInterface(box()->view()) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = box()->accessibleName();
            return name.isEmpty() ? box()->currentText() : name;
        }
        if (t == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) box()->showPopup();
        else QAccessibleWidget::doAction(action);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The shown value, read-only.
    using ReadOnlyText::text;
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return 0; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString readOnlyText() const override { return box()->currentText(); }
};


}  // namespace

void readValueAsText(QComboBox* box) {
    // Qt's own drop-down keeps every plain QComboBox; a class of the program's own is asked
    // about first by its own name, which only the program's factory knows.
    if (box->metaObject() != &QComboBox::staticMetaObject)
        registerAccessible<QComboBox, AccessibleCombo>(*box->metaObject());
    // A new value is a new text: the reader says it as the list moves.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box](const QString&) {
        if (!QAccessible::isActive()) return;
        QAccessibleValueChangeEvent changed(box, box->currentText());
        QAccessible::updateAccessibility(&changed);
    });
}

}  // namespace widgets
