#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

namespace hrl {

// A clock's label drawn as a small bevelled pill (or a disc) of the label's colour: a darker
// rim, a slightly darker ring and the colour itself. One object per label, re-rendered in
// place when the colour changes, so every view that shows it shares it. Sizes are in
// points; the pixels are size x device pixel ratio.
class LabelImage {
public:
    explicit LabelImage(QSizeF size, double devicePixelRatio = 0); // 0: the screens' ratio
    QSizeF size() const { return m_size; }
    const QImage& image() const;

    // The pill of the whole image.
    void renderWithColor(const QBrush& color);
    // The same, drawn once the image is first asked for (or drawn over): a start sets up
    // every label's image before anything shows one.
    void renderWithColorWhenUsed(const QBrush& color);
    // The pill of (w - xMargin, h - yMargin) at the bottom left; the margins stay empty.
    void renderWithColor(const QBrush& color, double xMargin, double yMargin);
    // As above with the pill's left end `xOffset` further right.
    void renderWithColor(const QBrush& color, double xMargin, double yMargin, double xOffset);
    // A disc of the diameter, at the left and about the middle; the rest is left as it was.
    void renderWithColor(const QBrush& color, double diameter);

private:
    // `area` is cleared, then the rim, the ring and the colour fill P1, P2 and P3 (y-up).
    void render(const QBrush& color, const QRectF& area, const QRectF& p1, const QRectF& p2, const QRectF& p3) const;
    void drawPill(const QBrush& color, double xMargin, double yMargin, double xOffset) const;

    void renderPending() const;

    QSizeF m_size;
    mutable QImage m_image;
    mutable std::optional<QBrush> m_pending;
};

// The ten label images of the running program: element i for label i + 1 (label 0 has none).
extern std::vector<std::unique_ptr<LabelImage>> gLabelImages;
// The image of a label number 1..10; null for any other.
LabelImage* labelImageForLabel(qint64 label);

} // namespace hrl
