#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace hrl {

// A clickable image: it darkens while pressed and sends its action when the button is
// released over it. The view of every toolbar item of the multi-pane windows.
class BigIconView : public QWidget {
    Q_OBJECT
public:
    explicit BigIconView(QWidget* parent = nullptr);

    // Keeps the image and its pressed look (black of alpha 0.4 over its opaque parts).
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    const QImage& selectedImage() const { return m_selectedImage; }

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    void setAction(std::function<void()> action) { m_action = std::move(action); }

Q_SIGNALS:
    void actionSent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QImage m_selectedImage;
    bool m_selected = false;
    bool m_tracking = false;
    std::function<void()> m_action;
};

} // namespace hrl
