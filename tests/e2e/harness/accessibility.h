#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <atspi/atspi-constants.h>

#include "harness/x_display.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace e2e {

// One object of the program as a screen reader sees it over AT-SPI. Every read goes to the
// program afresh, nothing is cached.
class Accessible {
public:
    Accessible() = default;
    explicit Accessible(AtspiAccessible* object);  // takes ownership of one reference
    Accessible(const Accessible& other);
    Accessible& operator=(const Accessible& other);
    ~Accessible();

    explicit operator bool() const { return m_object != nullptr; }
    std::string name() const;
    // Compared by number: the names libatspi gives a role differ between its versions (a push
    // button is "push button" in 2.46, "button" in 2.56), the numbers do not.
    AtspiRole role() const;
    std::string roleName() const;  // for messages only
    std::vector<Accessible> children() const;
    Accessible parent() const;
    bool showing() const;
    bool enabled() const;
    bool checked() const;
    bool active() const;  // a window with the keyboard
    bool focused() const;  // the control with the keyboard
    Rect extents() const;  // on the screen
    std::string text() const;  // what a text box holds

    // Depth-first, this object included.
    Accessible find(const std::function<bool(const Accessible&)>& match) const;
    Accessible find(AtspiRole role, const std::string& name) const;
    std::string describe(int depth = 0) const;  // the tree, for failure messages
    AtspiAccessible* raw() const { return m_object; }  // for event sources, which are the same objects

private:
    AtspiAccessible* m_object = nullptr;
};

// The accessibility bus of one private desktop, as read by an assistive tool.
class Accessibility {
public:
    Accessibility();
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // The running application registered under this name, if any.
    Accessible application(const std::string& name);
};

}  // namespace e2e
