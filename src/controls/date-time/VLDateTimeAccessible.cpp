// How the date and time entry control reads to assistive technology: a spin box named by
// its label, whose value is the text its cells show, stepped like the arrow keys step it.
#include "controls/AccessibleNames.h"
#include "controls/date-time/VLDateTime.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>

namespace hrl {

namespace {

class AccessibleDateTime : public QAccessibleWidget {
public:
    explicit AccessibleDateTime(VLDateTime* control) : QAccessibleWidget(control, QAccessible::SpinBox) {}

    VLDateTime& control() const { return *static_cast<VLDateTime*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const DateTimeCellLayout& layout = control().cellLayout();
        QString shown;
        for (int i = 0; i < layout.cellInUse; ++i)
            shown += layout.cells[size_t(i)].text;
        return shown;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control().hasStepper())
            names << increaseAction() << decreaseAction();
        return names;
    }

    void doAction(const QString& name) override {
        if (name != increaseAction() && name != decreaseAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!control().isEnabled())
            return;
        QKeyEvent press(QEvent::KeyPress, name == increaseAction() ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(&control(), &press);
    }
};

} // namespace

void installDateTimeAccessibility() { installAccessibleInterface<VLDateTime, AccessibleDateTime>(); }

} // namespace hrl
