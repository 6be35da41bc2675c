// The date and time entry control: configuration, the cell layout and drawing.
#include "controls/date-time/VLDateTime.h"

#include "model/DateTimePreferences.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/IcuText.h"
#include "platform/time/TimeSource.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTimer>
#include <cmath>

namespace hrl {

namespace {

// Cell positions are measured from the bottom edge, y-up; flipped() turns them into Qt's
// coordinates for painting.
constexpr double kCellX = 3, kCellY = 5, kCellHeight = 17;
// Neighbouring cells overlap by this much, so the next cell starts at the width of the previous
// one less 1.5.
constexpr double kCellOverlap = 1.5;
constexpr double kStepperMargin = 4;
// Horizontal room a text cell leaves around its text.
constexpr double kCellPadding = 2;

// The formatter belongs to the service and keeps its settings between calls, so the zone and the
// pattern are both set anew each time before formatting.
QString formatted(VLDateTimePreferences& service, Date date, const icu::TimeZone& zone,
                  const QString& pattern) {
    icu::SimpleDateFormat& formatter = service.generalFormatter();
    formatter.setTimeZone(zone);
    formatter.applyPattern(toIcu(pattern));
    icu::UnicodeString text;
    formatter.format(date.toUDate(), text);
    return fromIcu(text);
}

} // namespace

// Without a service the control uses VLDateTimePreferences::prefs(). It starts at the current time
// in GMT; ICU owns the zone that getGMT() returns, so the control takes a clone.
VLDateTime::VLDateTime(QWidget* parent, VLDateTimePreferences* service)
    : QWidget(parent), m_service(service ? *service : VLDateTimePreferences::prefs()),
      m_date(now()), m_timeZone(icu::TimeZone::getGMT()->clone()) {
    installDateTimeAccessibility();
    m_stepperRepeat = new QTimer(this);
    m_stepperRepeat->setTimerType(Qt::PreciseTimer);
    connect(m_stepperRepeat, &QTimer::timeout, this, &VLDateTime::stepperRepeat);

    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinimumWidth, kHeight);
    setMaximumSize(kMaximumSize);
    resize(kMinimumWidth, kHeight);
    _setupTextCells(false, false);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt,
                       [this](const Notification&) { dateTimePreferencesChanged(); });
    // Zone and date changes of the system alter nothing the control shows but its look.
    center.addObserver(this, msg::DateTimeDidChange, std::nullopt,
                       [this](const Notification&) { update(); });
}

VLDateTime::~VLDateTime() {
    // The callbacks registered in the constructor capture this, so they have to be removed before
    // the object is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// --- Configuration ---------------------------------------------------------------------

void VLDateTime::setType(unsigned type) {
    if (type == m_cellType)
        return;
    m_cellType = type;
    // The new type has other cells, so the index of an edited cell loses its meaning and editing
    // returns to the default cell.
    _setupTextCells(true, true);
}

void VLDateTime::setUseBeats(bool useBeats) {
    if (useBeats == m_useBeats)
        return;
    m_useBeats = useBeats;
    // The setting shows only in a control that is not of DateType, since _setupTextCells tests the
    // type first.
    _setupTextCells(true, true);
}

void VLDateTime::setHasFrame(bool hasFrame) {
    if (hasFrame == m_hasFrame)
        return;
    m_hasFrame = hasFrame;
    update();
}

void VLDateTime::setHasStepper(bool hasStepper) {
    if (hasStepper == m_hasStepper)
        return;
    m_hasStepper = hasStepper;
    // Widens a narrower control.
    setMinimumSize(hasStepper ? kMinimumWidthWithStepper : kMinimumWidth, kHeight);
    if (hasStepper) {
        _setupStepper();
        // Where is10_7orLater() is false, the stepper starts enabled only if the control has the
        // focus; event() then switches it with the window.
        m_stepper.enabled = VLOperatingSystem::is10_7orLater() || hasFocus();
    } else {
        m_stepper.enabled = false;
    }
    update();
}

void VLDateTime::setContinuous(bool continuous) {
    m_continuous = continuous;
    m_stepper.autorepeat = continuous;
}

// Adds up the cells by the same rule as cellRect. Two visible cells 20 and 10 wide give 3 + 18.5 +
// 8.5 + 3 = 33; the stepper with its margin comes on top, and the result is at least the minimum
// width.
QSize VLDateTime::sizeHint() const {
    double width = kCellX;
    for (int i = 0; i < m_cells.cellInUse; ++i) {
        const DateTimeCell& cell = m_cells.cells[size_t(i)];
        if (!cell.text.isEmpty() || cell.editable)
            width += cellWidth(i) - kCellOverlap;
    }
    width += kCellX;
    if (m_hasStepper)
        width += VLStepperCell::kSize.width() + kStepperMargin;
    return QSize(qMax(minimumWidth(), int(std::ceil(width))), kHeight);
}

// The result tells whether a callback is set, not whether it succeeded; the signal is emitted in
// both cases.
bool VLDateTime::sendAction() {
    if (m_action)
        m_action();
    Q_EMIT actionSent();
    return bool(m_action);
}

// --- Cell layout -----------------------------------------------------------------------

VLDateTime::Role VLDateTime::roleOfCell(int cell) const {
    // A negative index means no cell. Without this test it could match a role whose own index is
    // negative in the present layout.
    if (cell < 0)
        return Role::None;
    if (cell == m_cells.yearCell)
        return Role::Year;
    if (cell == m_cells.monthCell)
        return Role::Month;
    if (cell == m_cells.dayCell)
        return Role::Day;
    if (cell == m_cells.hourCell)
        return Role::Hour;
    if (cell == m_cells.minuteCell)
        return Role::Minute;
    if (cell == m_cells.ampmCell)
        return Role::AMPM;
    return Role::None;
}

int VLDateTime::cellOfRole(Role role) const {
    switch (role) {
    case Role::Year:
        return m_cells.yearCell;
    case Role::Month:
        return m_cells.monthCell;
    case Role::Day:
        return m_cells.dayCell;
    case Role::Hour:
        return m_cells.hourCell;
    case Role::Minute:
        return m_cells.minuteCell;
    case Role::AMPM:
        // When the layout has no editable AM/PM cell, the hour cell stands in for it.
        return m_cells.isEditable(m_cells.ampmCell) ? m_cells.ampmCell : m_cells.hourCell;
    case Role::None:
        break;
    }
    return -1;
}

// Rebuilds the cells from the date, the type and the preferences. An edited cell is followed by
// its role and not by its index, because a new date order can move it: a month edited in cell 0
// may sit in cell 2 afterwards. With resetEditing the default cell is chosen instead.
void VLDateTime::_setupTextCells(bool resetEditing, bool needsDisplay) {
    // Has to be read before m_cells is replaced, as roleOfCell looks the index up in the old
    // layout.
    const Role editedRole = resetEditing ? Role::None : roleOfCell(m_editingCell);
    VLDateTimePreferences& s = m_service;
    if (m_cellType == DateType) {
        DatePieces pieces;
        pieces.dateOrder = s.dateOrder();
        pieces.dateSeparator = s.dateSeparator();
        pieces.modernDateStrings = s.modernDateStrings();
        m_cells = dateCellLayout(pieces, {formatted(s, m_date, *m_timeZone, s.yearFormat()),
                                          formatted(s, m_date, *m_timeZone, s.monthFormat()),
                                          formatted(s, m_date, *m_timeZone, s.dayFormat())});
    } else if (m_useBeats) {
        m_cells = beatsCellLayout(beats());
    } else {
        TimePieces pieces;
        pieces.timeSeparator = s.timeSeparator();
        pieces.modernTimeStrings = s.modernTimeStrings();
        pieces.formatDisplaysAMPMStrings = s.formatDisplaysAMPMStrings();
        pieces.formatAppendsAMPMStrings = s.formatAppendsAMPMStrings();
        // The last value is false at hour 11 and true from hour 12 on.
        m_cells = timeCellLayout(pieces, s.is12HoursClock(),
                                 {formatted(s, m_date, *m_timeZone, s.hourFormat()),
                                  formatted(s, m_date, *m_timeZone, s.minuteFormat()), s.amString(),
                                  s.pmString(), hour() > 11});
    }
    // A rebuild does not start editing: with a negative index both the index and the stepper are
    // left alone.
    if (m_editingCell >= 0) {
        if (resetEditing) {
            m_editingCell = _defaultEditingCell(false);
        } else if (editedRole != Role::None) {
            m_editingCell = cellOfRole(editedRole);
        }
        // Runs after the index is settled, so that the stepper is set up for the cell now being
        // edited.
        _setupStepper();
    }
    if (needsDisplay)
        update();
}

void VLDateTime::dateTimePreferencesChanged() {
    // Preferences change how the date is written and not what is being edited, so the edited field
    // is kept.
    _setupTextCells(false, true);
}

// --- Geometry --------------------------------------------------------------------------

QSizeF VLDateTime::imageFrameSize() const {
    QSizeF s = size();
    if (m_hasStepper)
        s.setWidth(qMax(0.0, s.width() - (VLStepperCell::kSize.width() + kStepperMargin)));
    return s;
}

QRectF VLDateTime::stepperRect() const {
    const QSizeF s = VLStepperCell::kSize;
    // The y of 0 is the bottom edge here; paintEvent flips the rectangle.
    return QRectF(width() - kStepperMargin - s.width(), 0, s.width(), s.height());
}

QFont VLDateTime::cellFont() const {
    QFont f = font();
    // The family comes from the widget, but the size is fixed, so a larger application font does
    // not outgrow the cells.
    f.setPixelSize(kFontPixelSize);
    return f;
}

// Rounds the text up to whole units before padding it: a text 17.2 wide gives 18 + 4 = 22.
double VLDateTime::cellWidth(int cell) const {
    const QFontMetricsF metrics(cellFont());
    return std::ceil(metrics.horizontalAdvance(m_cells.cells[size_t(cell)].text)) +
           2 * kCellPadding;
}

// Walks from the left, since each position depends on the texts before it: after a first cell 20
// wide, the second starts at 3 + 18.5 = 21.5. An empty cell that cannot be edited takes no room,
// and an index not in use gives an empty rectangle.
QRectF VLDateTime::cellRect(int cell) const {
    double x = kCellX;
    for (int i = 0; i < m_cells.cellInUse; ++i) {
        const double w = cellWidth(i);
        if (i == cell)
            return QRectF(x, kCellY, w, kCellHeight);
        const DateTimeCell& c = m_cells.cells[size_t(i)];
        if (!c.text.isEmpty() || c.editable)
            x += w - kCellOverlap;
    }
    return QRectF();
}

// Takes a y-up point. Where two cells overlap, the left one wins because the search starts there.
int VLDateTime::cellAt(QPointF point) const {
    for (int i = 0; i < m_cells.cellInUse; ++i) {
        const DateTimeCell& c = m_cells.cells[size_t(i)];
        if (c.text.isEmpty() && !c.editable)
            continue;
        if (cellRect(i).contains(point))
            return i;
    }
    return -1;
}

// Works in both directions: in a control 30 high, y 5 with height 17 becomes 8, and flipping again
// gives 5.
QRectF VLDateTime::flipped(const QRectF& r) const {
    return QRectF(r.x(), height() - (r.y() + r.height()), r.width(), r.height());
}

// --- Drawing ---------------------------------------------------------------------------

QImage VLDateTime::frameImageWithSize(QSizeF size, bool disabled, qreal devicePixelRatio) {
    // The image is sized in device pixels: 100 by 27 at ratio 2 makes 200 by 54. The ratio set
    // next lets the painter go on in logical units.
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // The field is 4 lower than the image, so a smaller size leaves nothing to draw and the image
    // stays transparent.
    if (size.width() < 2 || size.height() < 4)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The field lies from 2 above the bottom to 1 below the top (y-up).
    const QRectF field(0.5, 1.5, size.width() - 1, size.height() - 4);
    QPainterPath path;
    path.addRoundedRect(field, 3, 3);
    p.fillPath(path, disabled ? QColor(244, 244, 244) : QColor(Qt::white));
    p.setPen(QPen(disabled ? QColor(208, 208, 208) : QColor(176, 176, 176), 1));
    p.drawPath(path);
    // A faint inner shadow under the top edge.
    p.setPen(QPen(QColor(0, 0, 0, disabled ? 8 : 20), 1));
    p.drawLine(QPointF(field.left() + 3, field.top() + 1),
               QPointF(field.right() - 3, field.top() + 1));
    return image;
}

bool VLDateTime::isFocused() const {
    return isActiveWindow() && hasFocus();
}

void VLDateTime::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool active = isActiveWindow();
    const qreal dpr = devicePixelRatioF();
    const QSizeF frameSize = imageFrameSize();
    if (m_hasFrame) {
        const bool enabledLook = active && isEnabled();
        // The two looks are cached apart, so activating and deactivating the window does not by
        // itself draw the frame again.
        QImage& image = enabledLook ? m_frameImage : m_disabledFrameImage;
        // Made again when the size or the screen's pixel ratio changed.
        if (image.isNull() || image.devicePixelRatio() != dpr ||
            image.deviceIndependentSize() != frameSize)
            image = frameImageWithSize(frameSize, !enabledLook, dpr);
        p.drawImage(QPointF(0, 0), image);
    }
    const bool focused = isFocused();
    if (m_hasFrame && focused) {
        // The focused field's border in the highlight colour, as Linux text fields show it.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 1));
        p.drawRoundedRect(QRectF(0.5, 1.5, frameSize.width() - 1, frameSize.height() - 4), 3, 3);
        p.restore();
    }
    if (m_hasStepper) {
        const QRect r = flipped(stepperRect()).toRect();
        if (VLOperatingSystem::isLower10_7() && focused) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = QRectF(r).adjusted(3.6, 2.8, -3.6, -2.8).toRect();
            option.state |= QStyle::State_KeyboardFocusChange;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
        m_stepper.draw(p, r, *this, m_stepperPressed);
    }

    p.setFont(cellFont());
    p.setRenderHint(QPainter::Antialiasing);
    const double limit = frameSize.width() - kCellX;
    // Positions advance here by the same rule as in cellRect; if the two differed, cellAt would
    // answer for other places than those drawn.
    double x = kCellX;
    for (int i = 0; i < m_cells.cellInUse; ++i) {
        const DateTimeCell& cell = m_cells.cells[size_t(i)];
        const double w = cellWidth(i);
        const QRectF r = flipped(QRectF(x, kCellY, w, kCellHeight));
        // The first cell that crosses the limit is drawn cut off and ends the loop, which keeps
        // text off the stepper. In a frame 100 wide the limit is 97, so a cell at 90 that is 12
        // wide loses its last 5.
        const bool clipped = x + w > limit;
        p.save();
        if (clipped)
            p.setClipRect(flipped(QRectF(0, 0, limit, frameSize.height())));
        const bool highlighted = focused && i == m_editingCell;
        if (highlighted) {
            QPainterPath path;
            path.addRoundedRect(r, 4, 4);
            p.fillPath(path, palette().color(active ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
        }
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 highlighted ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(r.adjusted(kCellPadding, 0, -kCellPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   cell.text);
        p.restore();
        // Tested after restore(), so that the save() above is matched even when the loop ends
        // here.
        if (clipped)
            break;
        if (!cell.text.isEmpty() || cell.editable)
            x += w - kCellOverlap;
    }
}

bool VLDateTime::event(QEvent* event) {
    // Sent to every widget of a window that becomes or stops being the active one.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // Where isLower10_7() is true, the stepper follows the window's activation; otherwise only
        // the repaint happens here.
        if (m_hasStepper && VLOperatingSystem::isLower10_7())
            m_stepper.enabled = event->type() == QEvent::WindowActivate;
        update();
    }
    return QWidget::event(event);
}

void VLDateTime::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (m_hasStepper && VLOperatingSystem::is10_7orLater())
            m_stepper.enabled = isEnabled();
        // Editing stops when the control is enabled as well as when it is disabled.
        _stopEditingCell();
        update();
        break;
    // Cell widths are measured on each use and not stored, so a repaint is enough after a font
    // change.
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

} // namespace hrl
