#include "accessible_role.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace quillary {
namespace {

constexpr const char* kRoleProperty = "quillaryAccessibleRole";
constexpr const char* kLabelledProperty = "quillaryNamedByLabel";

// A drop-down as Qt shows it (its list, then its edit part; opened by its action), named by its
// accessible name.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit()) {
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        if (!c) return -1;
        if (c->object() == combo()->view()) return 0;
        if (combo()->lineEdit() && c->object() == combo()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (QLineEdit* edit = combo()->lineEdit()) {
            if (edit->rect().contains(edit->mapFromGlobal(QPoint(x, y)))) return child(1);
        }
        return nullptr;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->view()->isVisible()) {
                combo()->hidePopup();
            } else {
                combo()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (object->property(kLabelledProperty).toBool()) {
        if (auto* combo = qobject_cast<QComboBox*>(object)) return new LabelledComboBox(combo);
    }
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

void installFactory() {
    static const bool installed = (QAccessible::installFactory(&roleFactory), true);
    (void)installed;
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(kRoleProperty, static_cast<int>(role));
    // Qt makes an interface at a widget's first accessibility event and keeps it: drop one made
    // before the role was known, so that the next query asks the factory above.
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(widget)) {
        if (early->role() != role)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
}

void nameComboBoxByLabel(QComboBox* combo) {
    installFactory();
    combo->setProperty(kLabelledProperty, true);
    if (QAccessibleInterface* early = QAccessible::queryAccessibleInterface(combo)) {
        if (!dynamic_cast<LabelledComboBox*>(early))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
}

}  // namespace quillary
