/*
 * Puts off reading an icon's file until the icon is used. The engine holds just the path and size,
 * and its drawing and measuring calls go through loaded(), which fills an inner QIcon once and
 * then hands it the work.
 */
#include "LazyFileIcon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>

namespace hrl {

namespace {

class LazyFileIconEngine final : public QIconEngine {
public:
    LazyFileIconEngine(const QString& path, const QSize& size) : m_path(path), m_size(size) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return loaded().availableSizes(mode, state);
    }
    // Answers without reading the file: not null until the first load, then whatever the inner
    // icon says.
    bool isNull() override { return m_loaded ? m_icon.isNull() : false; }
    QString key() const override { return QStringLiteral("LazyFileIconEngine"); }
    // The copy starts unloaded and reads the file itself when first used.
    QIconEngine* clone() const override { return new LazyFileIconEngine(m_path, m_size); }

private:
    const QIcon& loaded() {
        // A flag of its own, not a test for a null icon, keeps a file that gave no image from
        // being tried again at each call.
        if (!m_loaded) {
            m_icon.addFile(m_path, m_size);
            m_loaded = true;
        }
        return m_icon;
    }

    QString m_path;
    QSize m_size;
    QIcon m_icon;
    bool m_loaded = false;
};

} // namespace

QIcon lazyFileIcon(const QString& path, const QSize& size) {
    // The engine reports itself as not null before loading, so a missing file has to be caught
    // here.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QIcon();
    // QIcon takes ownership of the engine.
    return QIcon(new LazyFileIconEngine(path, size));
}

} // namespace hrl
