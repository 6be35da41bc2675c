#pragma once

#include <QWidget>

namespace hrl {

// An etched separator that fades out towards its ends: a dark line over a light one when
// wider than high, a single dark line otherwise.
class VLDividerView : public QWidget {
    Q_OBJECT
public:
    explicit VLDividerView(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hrl
