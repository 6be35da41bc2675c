#pragma once

#include "PopupWindow.h"

#include <QStringList>

namespace hrl {

// The key hint's text, white and bold on a dark pane with rounded corners; it sizes itself
// to its text.
class MessageView final : public QWidget {
    Q_OBJECT
public:
    MessageView(const QStringList& hotKeys, QWidget* parent);

    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    const QStringList& hotKeys() const { return m_hotKeys; }
    void setHotKeys(const QStringList& keys) { m_hotKeys = keys; }
    // The pane's outline in the view's coordinates.
    QPainterPath outline() const;

    static constexpr double kCornerRadius = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QSizeF textSize() const;

    QString m_message;
    QStringList m_hotKeys;
};

// The window of the key hint, centred on the working area of the palette's drag.
class MessageWindow final : public PopupWindow {
    Q_OBJECT
public:
    explicit MessageWindow(const QStringList& hotKeys);
    MessageView* view() const { return m_view; }

protected:
    QRegion opaqueShape() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MessageView* m_view;
};

} // namespace hrl
