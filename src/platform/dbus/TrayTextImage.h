#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QStringList>

namespace hrl {

// A clock's text set in a tray slot: one line, or two where the text is larger that way.
struct TrayTextLayout {
    QStringList lines;
    int pixelSize = 0; // 0: nothing fits
    bool operator==(const TrayTextLayout&) const = default;
};

// The largest `font` size at which `text` fits `slot` (one point clear all round), on one
// line or split in two: at its last space, else at the separator nearest the middle (which
// is dropped, "10:42" reads "10" over "42").
TrayTextLayout layoutTrayText(const QString& text, QSize slot, const QFont& font);

// The text drawn on a small plate of the desktop's window colour, for trays that show no
// text next to their icons.
QImage trayTextImage(const QString& text, QSize slot, const QFont& font);

} // namespace hrl
