/*
 * Converts images to the pixel layout used on the bus and marshals the pixmap and tooltip
 * structures. Each pair of operators must write and read the same members in the same order, since
 * that order makes up the D-Bus signature.
 */
#include "platform/dbus/StatusItemTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace hrl {

StatusItemPixmap StatusItemPixmap::fromImage(const QImage& image) {
    if (image.isNull())
        return {};
    // Guarantees one 32-bit value per pixel with alpha in the top byte and colours not
    // premultiplied, which the loop below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusItemPixmap p{argb.width(), argb.height(), {}};
    // Widened before multiplying, so the product is not computed in int. A 22 by 22 image needs
    // 1936 bytes.
    p.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(p.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // Big-endian order puts alpha first on any machine: 0xFF102030 becomes the bytes FF 10 20
        // 30.
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return p;
}

void registerStatusItemTypes() {
    // A static initialiser runs once, so later calls cost nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusItemPixmap>();
        qDBusRegisterMetaType<StatusItemPixmapList>();
        qDBusRegisterMetaType<StatusItemToolTip>();
        // The adaptor's properties name the list by its alias.
        qRegisterMetaType<StatusItemPixmapList>("hrl::StatusItemPixmapList");
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusArgument& operator<<(QDBusArgument& a, const StatusItemPixmap& pixmap) {
    a.beginStructure();
    a << pixmap.width << pixmap.height << pixmap.bytes;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, StatusItemPixmap& pixmap) {
    a.beginStructure();
    a >> pixmap.width >> pixmap.height >> pixmap.bytes;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const StatusItemToolTip& tip) {
    a.beginStructure();
    a << tip.iconName << tip.iconPixmaps << tip.title << tip.description;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, StatusItemToolTip& tip) {
    a.beginStructure();
    a >> tip.iconName >> tip.iconPixmaps >> tip.title >> tip.description;
    a.endStructure();
    return a;
}

} // namespace hrl
