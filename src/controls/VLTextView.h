#pragma once

#include <QTextEdit>

namespace hrl {

// A read-only text whose links show the pointing hand and open with one click; every
// other click goes on to the parent (the text is not selected by clicking).
class VLTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VLTextView(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace hrl
