#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

namespace hrl {

// The wire types of org.kde.StatusNotifierItem.

// One icon image: width, height and ARGB32 pixels in network byte order, (iiay).
struct StatusItemPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
    bool operator==(const StatusItemPixmap&) const = default;

    // The image's pixels as A, R, G, B bytes, row by row; none for a null image.
    static StatusItemPixmap fromImage(const QImage& image);
};
using StatusItemPixmapList = QList<StatusItemPixmap>;

// (sa(iiay)ss): icon name, icon pixmaps, title, description.
struct StatusItemToolTip {
    QString iconName;
    StatusItemPixmapList iconPixmaps;
    QString title;
    QString description;
    bool operator==(const StatusItemToolTip&) const = default;
};

// Registers the types with Qt's D-Bus marshalling; safe to call more than once.
void registerStatusItemTypes();

QDBusArgument& operator<<(QDBusArgument& a, const StatusItemPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& a, StatusItemPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& a, const StatusItemToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& a, StatusItemToolTip& tip);

} // namespace hrl

Q_DECLARE_METATYPE(hrl::StatusItemPixmap)
Q_DECLARE_METATYPE(hrl::StatusItemToolTip)
