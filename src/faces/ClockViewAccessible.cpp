// How a palette face reads to assistive technology: a text named by what the face shows,
// asked of the face only when a reader asks, never on the palette's tick.
#include "ClockView.h"
#include "controls/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace hrl {

namespace {

class AccessibleClockView : public QAccessibleWidget {
public:
    explicit AccessibleClockView(ClockView* face) : QAccessibleWidget(face, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const ClockView*>(widget())->spokenText();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

void installClockViewAccessibility() { installAccessibleInterface<ClockView, AccessibleClockView>(); }

QString ClockView::spokenText() const {
    return m_string.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

void ClockView::spokenTextChanged() {
    // A face not on screen has no reader to tell; asking Qt whether one listens would start
    // its accessibility bridge while the palette is still being built.
    if (!isVisible() || !QAccessible::isActive())
        return;
    QString text = spokenText();
    if (text == m_spoken)
        return;
    m_spoken = std::move(text);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace hrl
