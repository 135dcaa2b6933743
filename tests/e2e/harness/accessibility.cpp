#include "harness/accessibility.h"

#include <atspi/atspi.h>

#include <sstream>

namespace e2e {

namespace {

void dropError(GError*& error) {
    if (error != nullptr) g_error_free(error);
    error = nullptr;
}

std::string take(gchar* text) {
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

bool hasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    if (set == nullptr) return false;
    const bool on = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return on;
}

// Lets libatspi take in the registry's news (applications coming and going).
void pump() {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace

Accessible::Accessible(AtspiAccessible* object) : m_object(object) {}
Accessible::Accessible(const Accessible& other) : m_object(other.m_object) {
    if (m_object != nullptr) g_object_ref(m_object);
}
Accessible& Accessible::operator=(const Accessible& other) {
    if (this != &other) {
        if (other.m_object != nullptr) g_object_ref(other.m_object);
        if (m_object != nullptr) g_object_unref(m_object);
        m_object = other.m_object;
    }
    return *this;
}
Accessible::~Accessible() {
    if (m_object != nullptr) g_object_unref(m_object);
}

std::string Accessible::name() const {
    if (m_object == nullptr) return {};
    GError* error = nullptr;
    std::string out = take(atspi_accessible_get_name(m_object, &error));
    dropError(error);
    return out;
}

AtspiRole Accessible::role() const {
    if (m_object == nullptr) return ATSPI_ROLE_INVALID;
    GError* error = nullptr;
    const AtspiRole out = atspi_accessible_get_role(m_object, &error);
    dropError(error);
    return out;
}

std::string Accessible::roleName() const {
    if (m_object == nullptr) return {};
    GError* error = nullptr;
    std::string out = take(atspi_accessible_get_role_name(m_object, &error));
    dropError(error);
    return out;
}

std::vector<Accessible> Accessible::children() const {
    std::vector<Accessible> out;
    if (m_object == nullptr) return out;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(m_object, &error);
    dropError(error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(m_object, i, &error);
        dropError(error);
        if (child != nullptr) out.emplace_back(child);
    }
    return out;
}

Accessible Accessible::parent() const {
    if (m_object == nullptr) return {};
    GError* error = nullptr;
    AtspiAccessible* p = atspi_accessible_get_parent(m_object, &error);
    dropError(error);
    return Accessible(p);
}

bool Accessible::showing() const { return m_object != nullptr && hasState(m_object, ATSPI_STATE_SHOWING); }
bool Accessible::enabled() const { return m_object != nullptr && hasState(m_object, ATSPI_STATE_ENABLED); }
bool Accessible::checked() const { return m_object != nullptr && hasState(m_object, ATSPI_STATE_CHECKED); }
bool Accessible::active() const { return m_object != nullptr && hasState(m_object, ATSPI_STATE_ACTIVE); }
bool Accessible::focused() const { return m_object != nullptr && hasState(m_object, ATSPI_STATE_FOCUSED); }

Rect Accessible::extents() const {
    Rect r;
    if (m_object == nullptr) return r;
    AtspiComponent* component = atspi_accessible_get_component_iface(m_object);
    if (component == nullptr) return r;
    GError* error = nullptr;
    AtspiRect* e = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    dropError(error);
    if (e != nullptr) {
        r = {e->x, e->y, e->width, e->height};
        g_free(e);
    }
    g_object_unref(component);
    return r;
}

std::string Accessible::text() const {
    if (m_object == nullptr) return {};
    AtspiText* text = atspi_accessible_get_text_iface(m_object);
    if (text == nullptr) return {};
    GError* error = nullptr;
    const gint count = atspi_text_get_character_count(text, &error);
    dropError(error);
    std::string out = take(atspi_text_get_text(text, 0, count, &error));
    dropError(error);
    g_object_unref(text);
    return out;
}

Accessible Accessible::find(const std::function<bool(const Accessible&)>& match) const {
    if (m_object == nullptr) return {};
    if (match(*this)) return *this;
    for (const Accessible& child : children())
        if (Accessible found = child.find(match)) return found;
    return {};
}

Accessible Accessible::find(AtspiRole role, const std::string& name) const {
    return find([&](const Accessible& a) { return a.role() == role && a.name() == name; });
}

std::string Accessible::describe(int depth) const {
    std::ostringstream out;
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << '[' << roleName() << "] '" << name() << '\''
        << (showing() ? "" : " (not showing)") << (enabled() ? "" : " (disabled)") << (checked() ? " (checked)" : "")
        << '\n';
    if (depth < 12)
        for (const Accessible& child : children()) out << child.describe(depth + 1);
    return out.str();
}

Accessibility::Accessibility() { atspi_init(); }

Accessibility::~Accessibility() { atspi_exit(); }

Accessible Accessibility::application(const std::string& name) {
    pump();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) return {};
    atspi_accessible_clear_cache(desktop);
    Accessible found;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    dropError(error);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
        dropError(error);
        if (app == nullptr) continue;
        if (take(atspi_accessible_get_name(app, &error)) == name) {
            // States and texts change while the test watches: read them live every time.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            found = Accessible(app);
        } else {
            g_object_unref(app);
        }
        dropError(error);
    }
    g_object_unref(desktop);
    return found;
}

}  // namespace e2e
