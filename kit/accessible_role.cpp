#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace quillary {
namespace {

constexpr const char* kRoleProperty = "quillaryAccessibleRole";

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    static const bool installed = (QAccessible::installFactory(&roleFactory), true);
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    // Qt makes an interface at a widget's first accessibility event and keeps it: drop one made
    // before the role was known, so that the next query asks the factory above.
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(widget)) {
        if (early->role() != role)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
}

}  // namespace quillary
