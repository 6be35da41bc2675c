#pragma once

#include "ClockDragData.h"
#include "FaceColors.h"

#include "platform/plist/Date.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;

namespace hrl {

class BackdropPainter;

class ClocksList;
class VLDateTimePreferences;

// The base of the palette's clock faces: one view per displayed clock. It holds what the
// palette sets on a face, draws the rotation transition between two images of it, renders
// it into an image, and turns a click into a per-clock menu or a drag of the clock.
//
// Faces draw in points; their images are size x device pixel ratio. A face works on a given
// clock list (the program's by default) and date and time service (the shared one).
class ClockView : public QWidget {
    Q_OBJECT
public:
    ~ClockView() override;

    virtual QString description() const = 0;
    QString stringValue() const { return m_string; }
    // What a screen reader says for the face: its text on one line ("Paris, 11:08 AM").
    virtual QString spokenText() const;
    // The size the face needs for its own clock and date, or for another: the text area
    // fixed when a component of `fixedSize` is 0 or more, raised to `minSize` where that is.
    virtual QSizeF requiredSizeWithFixedSize(QSizeF fixedSize, QSizeF minSize) const = 0;
    virtual QSizeF requiredSizeForDate(std::optional<Date> date, qint64 index, QSizeF fixedSize,
                                       QSizeF minSize) const = 0;
    virtual bool isDigital() const { return true; }

    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    // The clock's zone at the date (seconds east of UTC); none without a clock.
    std::optional<int32_t> timeZone() const { return m_timeZone; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { setDate(m_date, index); }
    std::optional<Date> date() const { return m_date; }
    void setDate(std::optional<Date> date) { setDate(date, m_index); }
    virtual void setDate(std::optional<Date> date, qint64 index);
    // Seconds until the text next changes, and whether that may change the size: the
    // palette's tick keeps them here.
    double interval() const { return m_interval; }
    void setInterval(double interval) { m_interval = interval; }
    bool checkSize() const { return m_checkSize; }
    void setCheckSize(bool check) { m_checkSize = check; }
    double opacity() const { return m_opacity; }
    // Held within 0.2..1.0.
    void setOpacity(double opacity);
    const std::optional<QFont>& font() const { return m_font; }
    virtual void setFont(std::optional<QFont> font);
    double scale() const { return m_scale; }
    virtual void setScale(double scale) { m_scale = scale; }
    // None: the clock has no label.
    const std::optional<QBrush>& labelColor() const { return m_labelColor; }
    void setLabelColor(std::optional<QBrush> color);
    bool useBeats() const { return m_useBeats; }
    virtual void setUseBeats(bool use) { m_useBeats = use; }
    bool showSeconds() const { return m_showSeconds; }
    void setShowSeconds(bool show) { m_showSeconds = show; update(); }
    // 0 fills the background with the label colour, 2 colours the text, others the frame.
    qint64 labelStyle() const { return m_labelStyle; }
    void setLabelStyle(qint64 style);
    // Shown pressed (while its menu is open).
    void highlight(bool flag);
    bool isHighlighted() const { return m_highlightFlag; }

    // The colours every face kind shares, from its label, style and the palette's look.
    QBrush backgroundColor(double opacity, bool highlight) const;
    QBrush frameColor(double opacity, bool highlight) const;
    QBrush textColor(double opacity, bool highlight) const;

    // The face drawn over its whole bounds at that opacity, in the view's pixel ratio.
    QImage imageWithOpacity(double opacity) const;
    // The same at any pixel ratio and highlight.
    QImage renderedImage(double opacity, bool highlight, double devicePixelRatio) const;

    // The rotation transition: the face as it was and as it will be, and how far it is
    // (1 fade, 2 slide in from the left, anything else rise from below).
    const QImage& oldImage() const { return m_oldImage; }
    void setOldImage(const QImage& image) { m_oldImage = image; }
    const QImage& newImage() const { return m_newImage; }
    void setNewImage(const QImage& image) { m_newImage = image; }
    double fraction() const { return m_delta; }
    void setFraction(double fraction);
    qint64 effect() const { return m_effect; }
    void setEffect(qint64 effect) { m_effect = effect; }
    // The transition's frame: the new image over the old one (scaled to the new size).
    QImage transitionImage() const;

    // Draws the face in the Qt coordinates of its bounds.
    virtual void drawRect(QPainter& painter, const QRectF& rect, double opacity, bool highlight) const = 0;

    // A click with the modifier word (ModifierFlags.h): a drag of the clock for Command alone (with
    // another face beside it and no rotation), else the menu the modifiers choose.
    void mouseDown(quint32 modifiers, const QMouseEvent* event);

protected:
    // What this face's colours depend on now.
    FaceLook look(double opacity, bool highlight) const;
    ClockView(ClocksList* clocks, VLDateTimePreferences* dateTime, QWidget* parent);
    ClocksList& clocksList() const;
    VLDateTimePreferences& dateTimeService() const;
    bool hasClock(std::optional<Date> date, qint64 index) const;
    // Keeps the date and index without redrawing (the face redraws what changed).
    void storeDate(std::optional<Date> date, qint64 index) {
        m_date = date;
        m_index = index;
    }

    // Tells assistive technology, only while one listens, that the spoken text changed: a
    // tick without a reader builds no text.
    void spokenTextChanged();

    // Opens the filled menu below the face and returns when it closes.
    virtual void popUpMenu(QMenu& menu, QPoint topLeft);
    // Starts the drag of the clock and returns when it ends.
    virtual void startDrag(std::unique_ptr<QMimeData> data, const QImage& image);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    QString m_string;
    std::optional<int32_t> m_timeZone;

private:
    // A parent that paints its backdrop: this face is then opaque to Qt and paints it itself.
    void takeBackdropFromParent();

    ClocksList* m_clocks;
    VLDateTimePreferences* m_dateTime;
    std::optional<Date> m_date;
    double m_interval = 0;
    bool m_checkSize = false;
    qint64 m_tag = -1;
    qint64 m_index = -1;
    double m_opacity = 1.0;
    std::optional<QFont> m_font;
    double m_scale = 1.0;
    std::optional<QBrush> m_labelColor;
    bool m_useBeats = false;
    bool m_showSeconds = false;
    qint64 m_labelStyle = 0;
    bool m_highlightFlag = false;
    QImage m_oldImage, m_newImage;
    double m_delta = 0;
    qint64 m_effect = 0;
    QString m_spoken; // as last told to assistive technology
    const BackdropPainter* m_backdrop = nullptr;
};

// A preference of the palette as the store holds it (its registered value without a store).
bool paletteBool(QLatin1String key);
qint64 paletteInteger(QLatin1String key);

// Lets assistive technology read faces by their text (ClockViewAccessible.cpp); the face's
// constructor calls it.
void installClockViewAccessibility();

} // namespace hrl
