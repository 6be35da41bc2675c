/*
 * Shows a short-lived cloud in a small window of its own. An animation runs m_progress from 0 to
 * 1, and each step asks for a repaint that draws larger, fainter puffs from that value. When the
 * animation finishes the window closes and so deletes itself, which is why the caller gets nothing
 * to keep.
 */
#include "PoofAnimation.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace hrl {

namespace {

constexpr int kSide = 48;

class Poof final : public QWidget {
public:
    explicit Poof(QPoint centre)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setGeometry(centre.x() - kSide / 2, centre.y() - kSide / 2, kSide, kSide);
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(kPoofMilliseconds);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            update();
        });
        // Closing is what frees the widget, through WA_DeleteOnClose, and the animation goes with
        // it as its child.
        connect(animation, &QVariantAnimation::finished, this, &QWidget::close);
        show();
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setOpacity(1.0 - m_progress);
        // The middle puff's radius grows from 7.2 (48 * 0.15) to 16.8 (48 * 0.35).
        const double r = kSide * (0.15 + 0.2 * m_progress);
        const QPointF c(kSide / 2.0, kSide / 2.0);
        // Five puffs round a middle one, drifting out as they grow.
        p.setBrush(QColor(235, 235, 235));
        p.drawEllipse(c, r, r);
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * M_PI / 5;
            // The outer puffs' centres move with the radius, from 10.08 to 15.84 away from the
            // middle.
            const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * (kSide * 0.12 + r * 0.6);
            p.setBrush(QColor(210, 210, 210));
            p.drawEllipse(at, r * 0.6, r * 0.6);
        }
    }

private:
    double m_progress = 0;
};

} // namespace

void runPoofAtPoint(QPoint globalPosition) { new Poof(globalPosition); }

} // namespace hrl
