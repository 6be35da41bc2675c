// How the palette's corner widgets read to assistive technology: the close box and the
// scroll buttons as buttons that press like a click, the resize grip as a grip (it is
// dragged). Each is named by what it does.
#include "VLWidget.h"

#include "controls/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace hrl {

namespace {

class AccessibleCornerWidget : public QAccessibleWidget {
public:
    explicit AccessibleCornerWidget(VLWidget* widget)
        : QAccessibleWidget(widget, widget->type() == VLWidget::ResizeGrip ? QAccessible::Grip : QAccessible::Button) {}

    VLWidget& corner() const { return *static_cast<VLWidget*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const bool vertical = corner().isVerticalDisplay();
        switch (corner().type()) {
        case VLWidget::CloseBox:
            return accessibleString("CloseBox");
        case VLWidget::ResizeGrip:
            return accessibleString("ResizeGrip");
        case VLWidget::ScrollUp:
            return accessibleString(vertical ? "ScrollUp" : "ScrollLeft");
        case VLWidget::ScrollDown:
            return accessibleString(vertical ? "ScrollDown" : "ScrollRight");
        default:
            return {};
        }
    }

    QStringList actionNames() const override {
        return role() == QAccessible::Button ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& name) override {
        if (name == pressAction() && role() == QAccessible::Button && widget()->isEnabled())
            corner().sendAction();
    }
};

} // namespace

void installCornerWidgetAccessibility() { installAccessibleInterface<VLWidget, AccessibleCornerWidget>(); }

} // namespace hrl
