#pragma once
#include <QMetaObject>

class QAccessibleInterface;
class QObject;

namespace widgets {

// The program's own accessible interfaces, chosen by the class of the object Qt asks about
// rather than by its class name, so that renaming a class cannot lose its interface unnoticed.
// One factory serves them all; registering a class again changes nothing.
using MakeAccessible = QAccessibleInterface* (*)(QObject* object);
void registerAccessible(const QMetaObject& type, MakeAccessible make);

// Objects whose own class is `Widget` (a Q_OBJECT class), or the class `type` derived from it,
// are read through `Interface`, which is built from the widget.
template <class Widget, class Interface>
void registerAccessible(const QMetaObject& type = Widget::staticMetaObject) {
    registerAccessible(type, [](QObject* object) -> QAccessibleInterface* {
        return new Interface(static_cast<Widget*>(object));
    });
}

}  // namespace widgets
