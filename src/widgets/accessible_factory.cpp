#include "widgets/accessible_factory.h"

#include <QAccessible>
#include <QObject>
#include <algorithm>
#include <utility>
#include <vector>

namespace widgets {

namespace {

std::vector<std::pair<const QMetaObject*, MakeAccessible>>& registered() {
    static std::vector<std::pair<const QMetaObject*, MakeAccessible>> all;
    return all;
}

// Qt asks with each class name of the object in turn, the most derived first: the object's own
// class answers the first time.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (object == nullptr) return nullptr;
    const auto& all = registered();
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.first == object->metaObject(); });
    return it != all.end() ? it->second(object) : nullptr;
}

}  // namespace

void registerAccessible(const QMetaObject& type, MakeAccessible make) {
    auto& all = registered();
    if (all.empty()) QAccessible::installFactory(factory);
    if (std::none_of(all.begin(), all.end(), [&](const auto& r) { return r.first == &type; }))
        all.emplace_back(&type, make);
}

}  // namespace widgets
