/*
 * Paints a palette face and answers its clicks, leaving the look of the face to the virtual
 * drawRect. A paint lays down the parent's backdrop if there is one, then shows the transition
 * while both of its images are set, or else calls drawRect with the stored opacity and pressed
 * flag. The images of a face come from the same drawRect. A press becomes a modifier word, which
 * mouseDown turns into a drag or a menu, floating a desktop-level window meanwhile. Settings come
 * through a small cache that all faces share.
 */
#include "ClockView.h"

#include "ClockViewDelegates.h"

#include "controls/BackdropPainter.h"
#include "controls/ModifierFlags.h"
#include "controls/SafeColors.h"
#include "controls/VLPopUpButtonCell_LionFix.h"
#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

namespace hrl {

ClockMenus* gClockMenus = nullptr;

namespace {

// The palette's levels: its own desktop level, and floating while a click lasts.
constexpr qint64 kDesktopPaletteLevel = 2;
constexpr qint64 kFloatingWindowLevel = 3;
// mouseDown compares the word for equality, so flags outside these four are masked off first;
// otherwise an extra one would turn a Command drag into a menu.
constexpr quint32 kModifierMask = modifier::kShift | modifier::kControl | modifier::kOption | modifier::kCommand;

// Faces read a few settings on every tick and paint, and settings change seldom: each is
// looked up again only once they changed.
Value paletteValue(QLatin1String key) {
    // Nothing is kept while there is no store, so a store set later is used from the next call on.
    if (!gPreferences)
        return HRLRegisteredDefaults().value(key);
    struct Kept {
        QString key;
        quint64 generation = 0;
        Value value;
    };
    // One table serves all faces and has no lock, so calls belong on the GUI thread.
    static std::array<Kept, 8> kept; // more than the keys faces read
    const quint64 generation = gPreferences->generation();
    // Slots fill from the front and are not emptied again, so the first free one proves that the
    // key is not kept yet.
    const auto slot = std::find_if(kept.begin(), kept.end(), [key](const Kept& k) { return k.key.isNull() || k.key == key; });
    // With all eight slots taken, a ninth key still gets its right value, but is looked up on each
    // call.
    if (slot == kept.end())
        return gPreferences->objectForKey(key);
    // A fresh slot has generation 0, which could equal the store's, so the null key is tested as
    // well. A value kept at generation 5 is looked up again once the store reports 6.
    if (slot->key.isNull() || slot->generation != generation)
        *slot = {QString(key), generation, gPreferences->objectForKey(key)};
    return slot->value;
}

} // namespace

bool paletteBool(QLatin1String key) { return paletteValue(key).boolValue(); }
qint64 paletteInteger(QLatin1String key) { return paletteValue(key).integerValue(); }

ClockView::ClockView(ClocksList* clocks, VLDateTimePreferences* dateTime, QWidget* parent)
    : QWidget(parent), m_clocks(clocks), m_dateTime(dateTime) {
    installClockViewAccessibility();
    takeBackdropFromParent();
}

void ClockView::takeBackdropFromParent() {
    // The cast goes sideways from QWidget to another base of the parent; no parent, or one that
    // paints no backdrop, gives null. The pointer is not owned.
    m_backdrop = dynamic_cast<const BackdropPainter*>(parentWidget());
    // Qt then repaints a new second of this face alone, not the parent beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop != nullptr);
}

bool ClockView::event(QEvent* event) {
    // ParentChange arrives when parentWidget() is already the new parent, so the pointer into the
    // old one is replaced before the next paint.
    if (event->type() == QEvent::ParentChange)
        takeBackdropFromParent();
    return QWidget::event(event);
}

ClockView::~ClockView() = default;

ClocksList& ClockView::clocksList() const { return m_clocks ? *m_clocks : *gClocksList; }

VLDateTimePreferences& ClockView::dateTimeService() const {
    return m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
}

bool ClockView::hasClock(std::optional<Date> date, qint64 index) const {
    // The lists are tested before clocksList(), which dereferences gClocksList when the face has
    // none of its own. With 3 clocks, 0 to 2 pass; the initial index -1 does not.
    return date && (m_clocks || gClocksList) && index >= 0 && index < clocksList().numClocks();
}

void ClockView::setDate(std::optional<Date> date, qint64 index) {
    storeDate(date, index);
    update();
}

void ClockView::setOpacity(double opacity) {
    m_opacity = std::clamp(opacity, 0.2, 1.0);
    update();
}

void ClockView::setFont(std::optional<QFont> font) {
    m_font = std::move(font);
    update();
}

void ClockView::setLabelColor(std::optional<QBrush> color) {
    m_labelColor = std::move(color);
    update();
}

void ClockView::setLabelStyle(qint64 style) {
    m_labelStyle = style;
    update();
}

void ClockView::highlight(bool flag) {
    m_highlightFlag = flag;
    update();
}

void ClockView::setFraction(double fraction) {
    // Not clamped: transitionImage expects 0 for the start and 1 for the finished new face.
    m_delta = fraction;
    update();
}

QImage ClockView::renderedImage(double opacity, bool highlight, double devicePixelRatio) const {
    // Rounded up so that a partly covered last column is kept: 101 points at a ratio of 1.25 make
    // 127 pixels, not 126.
    const QSize pixels(int(std::ceil(width() * devicePixelRatio)), int(std::ceil(height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels, and a face need not cover its whole bounds.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawRect(p, QRectF(0, 0, width(), height()), opacity, highlight);
    return image;
}

QImage ClockView::imageWithOpacity(double opacity) const {
    return renderedImage(opacity, m_highlightFlag, devicePixelRatioF());
}

QImage ClockView::transitionImage() const {
    // Sizes are in points, so the offsets below hold at any pixel ratio.
    const QSizeF size = m_newImage.deviceIndependentSize();
    const double w = size.width(), h = size.height();
    QImage copy(m_newImage.size(), QImage::Format_ARGB32_Premultiplied);
    copy.setDevicePixelRatio(m_newImage.devicePixelRatio());
    copy.fill(Qt::transparent);
    QPainter p(&copy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The old face takes the new one's size.
    p.drawImage(QRectF(0, 0, w, h), m_oldImage);
    switch (m_effect) {
    case 1: // fade
        // Only the new face is faded; the old one stays at full strength beneath it.
        p.setOpacity(m_delta);
        p.drawImage(QPointF(0, 0), m_newImage);
        break;
    case 2: // slides in from the left
        // With w = 100 and a fraction of 0.25 the new face starts at x = -75, so its right quarter
        // shows.
        p.drawImage(QPointF(w * (m_delta - 1), 0), m_newImage);
        break;
    default: // rises from below: y-up (0, h (f - 1)) is that far lower on the screen
        // With h = 40 and a fraction of 0.25 the new face starts at y = 30, so its top 10 points
        // show.
        p.drawImage(QPointF(0, h * (1 - m_delta)), m_newImage);
        break;
    }
    return copy;
}

void ClockView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (m_backdrop)
        m_backdrop->paintBackdrop(p, event->rect(), pos());
    // Live drawing stays off while both images are set; whoever runs the transition must clear one
    // of them to end it.
    if (!m_oldImage.isNull() && !m_newImage.isNull()) {
        // Both images already carry the opacity and the pressed look.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), transitionImage());
        return;
    }
    // The face gets just the exposed part as its rectangle, not its whole bounds.
    drawRect(p, QRectF(event->rect()), m_opacity, m_highlightFlag);
}

void ClockView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        // An ignored press travels on to the parent widget.
        event->ignore();
        return;
    }
    // A right click is a control click; one that already holds control stays as it is.
    mouseDown(modifierFlags(event->modifiers(), event->button()), event);
}

// Blocks until the menu closes or the drag ends. `event` may be null, and the window need not be a
// ClockWindow: the stacking and level steps are then left out.
void ClockView::mouseDown(quint32 modifiers, const QMouseEvent* event) {
    const quint32 m = modifiers & kModifierMask;
    ClockWindow* window = dynamic_cast<ClockWindow*>(this->window());
    if (window && event && window->shouldCancelWindowOrderingForEvent(*event))
        window->preventWindowOrdering();
    const bool desktopLevel = paletteInteger(key::PaletteLevel) == kDesktopPaletteLevel;
    if (desktopLevel && window)
        window->setWindowLevel(kFloatingWindowLevel);

    // Command must stand alone: together with Shift it falls through to the regular menu.
    if (m == modifier::kCommand && !paletteBool(key::RotateClocksInPalette)) {
        // The count includes this face, so 2 means one neighbour. Faces with a negative tag, the
        // initial value, do not count: tags 0, 1 and -1 make 2.
        int faces = 0;
        if (parentWidget())
            for (const ClockView* sibling : parentWidget()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
                faces += sibling->tag() >= 0;
        if (faces >= 2) {
            auto data = std::make_unique<QMimeData>();
            data->setData(QLatin1String(kPaletteClocksPasteboardType), encodeClockIndex(m_index));
            // The palette's drag end puts the desktop level back and takes the drop.
            startDrag(std::move(data), imageWithOpacity(0.5));
            return;
        }
    }

    highlight(true);
    QMenu menu;
    VLPopUpButtonCell_LionFix cell;
    cell.vl_setPreferredPopupHeight(height());
    // Without a provider the menu stays empty and is not opened, yet the pressed look and the
    // level are still put back below. Modifiers without a menu of their own, or none at all, get
    // the regular one.
    if (ClockMenus* menus = gClockMenus) {
        if (m == modifier::kControl)
            menus->clocksMenu(menu, m_index);
        else if (m == modifier::kShift)
            menus->formatMenu(menu, m_index);
        else if (m == (modifier::kControl | modifier::kShift))
            menus->weatherMenu(menu);
        else
            menus->regularMenu(menu);
    }
    if (!menu.isEmpty())
        popUpMenu(menu, cell.menuLocation(rect()));
    // popUpMenu returns only after the menu has closed, so the face looks pressed for exactly that
    // long.
    highlight(false);

    if (desktopLevel && window)
        window->setWindowLevel(gPreferences ? gPreferences->desktopWindowLevel() : kDesktopPaletteLevel);
}

void ClockView::popUpMenu(QMenu& menu, QPoint topLeft) { menu.exec(mapToGlobal(topLeft)); }

void ClockView::startDrag(std::unique_ptr<QMimeData> data, const QImage& image) {
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence release(); Qt deletes the drag itself after it
    // has run.
    drag->setMimeData(data.release());
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(0, 0));
    // The window may go while the drag runs (its owner closed it).
    QPointer<QWidget> holder = window();
    if (auto* w = dynamic_cast<ClockWindow*>(holder.data()))
        w->clockDragBegan();
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    if (auto* w = dynamic_cast<ClockWindow*>(holder.data()))
        w->clockDragEnded(action != Qt::IgnoreAction);
}

// ---- Colours ----

FaceLook ClockView::look(double opacity, bool highlight) const {
    // Both settings are read on each call, so a changed one shows at the next paint.
    return {labelColor(), labelStyle(), paletteBool(key::PaletteDarkBackground),
            paletteBool(key::OpaquePaletteText), opacity, highlight};
}

QBrush ClockView::backgroundColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    return faceColor(l, l.labelStyle == 0,
                     {LevelOperation::BackgroundBrightness, 0.92, calibratedGrey(0.18),
                      LevelOperation::BackgroundHighlight, 0.3, calibratedGrey(1.0), 0.2},
                     o);
}

QBrush ClockView::frameColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    // Style 0 passes too, so a label colours background and frame together; style 2 leaves both to
    // the plain colours and tints the text.
    return faceColor(l, l.labelStyle != 2,
                     {LevelOperation::Highlight, 0.3, calibratedGrey(0.35), LevelOperation::Brightness, 0.95,
                      calibratedGrey(0.8), 0.2},
                     o);
}

QBrush ClockView::textColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    // With opaque text chosen, a face at opacity 0.2 still writes its text at 1.0.
    return faceColor(l, l.labelStyle == 2,
                     {LevelOperation::Highlight, 0.3, calibratedGrey(1.0), LevelOperation::Brightness, 0.85,
                      calibratedGrey(0.0), 0.3},
                     l.opaqueText ? 1.0 : o);
}

} // namespace hrl
