/*
 * Edits the daylight saving rules of one record: whether they apply, the adjustment, and one or
 * two periods with a beginning and an end. fillFromRecord loads the controls through setGeneral
 * and setPeriod. After that the handlers read a rule with info, change it and store it at once
 * with setInfo, so the record holds the state and the widgets only show it. On/off state and
 * offset are written to both periods alike. The check box and pop-ups use signals that only the
 * user triggers, so filling them from code does not run their handlers.
 */
#include "panes/cities/DSTRuleEditor.h"

#include "controls/date-time/VLDateTime.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "model/DSTRules.h"
#include "model/DefaultsKeys.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <unicode/timezone.h>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// A half's time of day is shown as that many seconds after midnight of 1 January 2000, UTC.
constexpr double kTimeBase = -31622400.0;
// Item data: the tag, and for the adjustment pop-up the offset an item stands for.
constexpr int kTagRole = Qt::UserRole;
constexpr int kOffsetRole = Qt::UserRole + 1;

int tagOf(const QComboBox* popUp, int item) {
    return popUp->itemData(item, kTagRole).toInt();
}

// Items without a tag are skipped because their empty data would read as 0 and match a search for
// 0. Returns -1 when nothing matches.
int itemWithTag(const QComboBox* popUp, int tag) {
    for (int i = 0; i < popUp->count(); ++i)
        if (!popUp->itemData(i, kTagRole).isNull() && tagOf(popUp, i) == tag)
            return i;
    return -1;
}

// Needs the standard item model that QComboBox creates by default; with another model it does
// nothing. The user can't pick a disabled item, but setCurrentIndex still can.
void setItemEnabled(QComboBox* popUp, int item, bool enabled) {
    if (auto* model = qobject_cast<QStandardItemModel*>(popUp->model()))
        if (QStandardItem* it = model->item(item))
            it->setEnabled(enabled);
}

// The item index is the month minus 1 (item 3 is April); filling and the month handlers rely on
// this.
QComboBox* monthPopUp() {
    auto* popUp = new QComboBox;
    const QLocale locale;
    for (int m = 1; m <= 12; ++m)
        popUp->addItem(locale.standaloneMonthName(m));
    return popUp;
}

// Here the index is the day minus 1. syncDays tells this list from the one of dayPopUp by its item
// count.
QComboBox* dayOfMonthPopUp() {
    auto* popUp = new QComboBox;
    for (int d = 1; d <= 31; ++d)
        popUp->addItem(QString::number(d));
    return popUp;
}

// The order of the items is a contract with _itemIndexForDay and halfForDayItem. Each weekday
// takes seven places, six kinds and a separator, so Sunday has 0 to 6 and Monday 7 to 13. The
// fixed days follow at 49 to 79, which makes day 1 item 49. Adding or moving an item means
// changing both mappings and syncDays.
QComboBox* dayPopUp() {
    auto* popUp = new QComboBox;
    const QLocale locale;
    static const char* const kinds[] = {"FirstWeekday", "FirstWeekdayOnOrAfter", "SecondWeekday",
                                        "ThirdWeekday", "FourthWeekday",         "LastWeekday"};
    for (int w = 1; w <= 7; ++w) {
        // Qt counts Monday as 1 and Sunday as 7; the rules count Sunday as 1.
        const QString name = locale.standaloneDayName(w == 1 ? 7 : w - 1);
        for (const char* kind : kinds)
            popUp->addItem(formatText(L(kind), {name}));
        popUp->insertSeparator(popUp->count());
    }
    for (int d = 1; d <= 31; ++d)
        popUp->addItem(formatText(L("FixedDay"), {d}));
    return popUp;
}

// The control runs in GMT because the dates given to it count from midnight UTC; a local zone
// would shift the hours shown and those onSecs reads back.
VLDateTime* timeControl() {
    auto* control = new VLDateTime;
    control->setType(VLDateTime::TimeType);
    control->setTimeZone(*icu::TimeZone::getGMT());
    // Room for the widest time of day, "12:00 AM".
    control->setMinimumWidth(92);
    return control;
}

} // namespace

DSTRuleEditor::DSTRuleEditor(bool withCheckBox, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* general = new QHBoxLayout;
    if (withCheckBox) {
        m_daylightSavingTime = new QCheckBox(L("DaylightSavingTimeCheck"));
        connect(m_daylightSavingTime, &QCheckBox::clicked, this,
                &DSTRuleEditor::onDaylightSavingTime);
        general->addWidget(m_daylightSavingTime);
        general->addSpacing(12);
    }
    m_adjustment = new QLabel(L("AdjustmentLabel"));
    m_adjustmentSecs = new QComboBox;
    for (int a : kAdjustments) {
        // For these offsets tag and offset are equal. Items that setGeneral adds later have a tag
        // that is zero or negative, which is how it finds them again.
        m_adjustmentSecs->addItem(_menuItemTitleForAdjustment(a));
        m_adjustmentSecs->setItemData(m_adjustmentSecs->count() - 1, a, kTagRole);
        m_adjustmentSecs->setItemData(m_adjustmentSecs->count() - 1, a, kOffsetRole);
    }
    connect(m_adjustmentSecs, &QComboBox::activated, this, &DSTRuleEditor::onAdjustmentSecs);
    m_allYearRound = new QComboBox;
    // The second argument lands in Qt::UserRole, the same role as kTagRole, so tagOf can read it.
    m_allYearRound->addItem(L("ByPeriods"), 0);
    m_allYearRound->addItem(L("AllYearRound"), 1);
    connect(m_allYearRound, &QComboBox::activated, this, &DSTRuleEditor::onAllYearRound);
    general->addWidget(m_adjustment);
    general->addWidget(m_adjustmentSecs);
    general->addSpacing(12);
    general->addWidget(m_allYearRound);
    general->addStretch();
    column->addLayout(general);
    m_period1 = buildPeriod(1);
    m_period2 = buildPeriod(2);
    column->addWidget(m_period1.box);
    column->addWidget(m_period2.box);
    m_period2.box->hide();
}

// Builds the box of period n and connects its controls. The lambdas capture n and begin by value,
// so one set of handlers serves both halves of both periods.
DSTRuleEditor::Period DSTRuleEditor::buildPeriod(int n) {
    Period p;
    p.box = new QGroupBox(formatText(L("PeriodTitle"), {n}));
    auto* grid = new QGridLayout(p.box);
    p.begins = new QLabel(L("BeginsLabel"));
    p.ends = new QLabel(L("EndsLabel"));
    p.beginSecs = timeControl();
    p.endSecs = timeControl();
    p.beginDay = dayPopUp();
    p.endDay = dayPopUp();
    p.beginMonth = monthPopUp();
    p.endMonth = monthPopUp();
    p.beginBeginDay = dayOfMonthPopUp();
    p.endBeginDay = dayOfMonthPopUp();
    p.beginBeginMonth = monthPopUp();
    p.endBeginMonth = monthPopUp();
    p.addRemove = new QPushButton;
    p.addRemove->setFixedWidth(28);
    if (n == 1) {
        // The button of period 1 adds period 2 while that is hidden and removes period 1 while it
        // is shown; showPeriod2 keeps its checked state and icon in step.
        p.addRemove->setCheckable(true);
        p.addRemove->setIcon(VLServicesBarAppearance::addTemplate());
        connect(p.addRemove, &QPushButton::clicked, this, &DSTRuleEditor::onAddRemovePeriod);
    } else {
        p.addRemove->setIcon(VLServicesBarAppearance::removeTemplate());
        connect(p.addRemove, &QPushButton::clicked, this, &DSTRuleEditor::onRemovePeriod);
    }
    for (bool begin : {true, false}) {
        const Half h = halfControls(p, begin);
        h.secs->setAction([this, n, begin] { onSecs(n, begin); });
        connect(h.day, &QComboBox::activated, this,
                [this, n, begin](int item) { onDay(n, begin, item); });
        connect(h.month, &QComboBox::activated, this,
                [this, n, begin](int item) { onMonth(n, begin, item); });
        connect(h.beginDay, &QComboBox::activated, this,
                [this, n, begin](int item) { onBeginDay(n, begin, item); });
        connect(h.beginMonth, &QComboBox::activated, this,
                [this, n, begin](int item) { onBeginMonth(n, begin, item); });
        const int row = begin ? 0 : 1;
        grid->addWidget(begin ? p.begins : p.ends, row, 0, Qt::AlignRight);
        grid->addWidget(h.secs, row, 1);
        auto* rule = new QHBoxLayout;
        rule->addWidget(h.day);
        rule->addWidget(h.month);
        rule->addWidget(h.beginDay);
        rule->addWidget(h.beginMonth);
        rule->addStretch();
        grid->addLayout(rule, row, 2);
        // These two belong to "on or after" rules only. Their visibility is also state: onDay
        // reads it to learn which kind of rule was selected before.
        h.beginDay->hide();
        h.beginMonth->hide();
    }
    grid->addWidget(p.addRemove, 0, 3, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(2, 1);
    return p;
}

DSTRuleEditor::Half DSTRuleEditor::halfControls(const Period& p, bool begin) {
    return begin ? Half{p.beginSecs, p.beginDay, p.beginMonth, p.beginBeginDay, p.beginBeginMonth}
                 : Half{p.endSecs, p.endDay, p.endMonth, p.endBeginDay, p.endBeginMonth};
}

// --- Mappings ---------------------------------------------------------------------------

int DSTRuleEditor::_itemIndexForDay(int day, int weekday, int week) {
    // Weekday 0 marks a fixed day of the month, so day 15 is item 63. Otherwise a day other than 0
    // marks an "on or after" rule, the second item of the weekday's block: weekday 2 gives item 8.
    // The rest go by week, where 5 selects the "last" item: weekday 1, week 5 gives item 5.
    if (weekday == 0)
        return day + 48;
    if (day != 0)
        return weekday * 7 - 6;
    return week <= 1 ? weekday * 7 - 7 : weekday * 7 + week - 7;
}

// The reverse of _itemIndexForDay, applied to an existing half so that its month and seconds
// survive. The item must not be a separator: item 6 would come out as weekday 2.
DSTInfoHalf DSTRuleEditor::halfForDayItem(int item, DSTInfoHalf half, bool onAfterShown) {
    if (item >= kFirstFixedDayItem) {
        half.day = int16_t(item - 48);
        half.weekday = 0;
        half.week = 0;
        return half;
    }
    half.weekday = int16_t((item + 1) / 7 + 1);
    // The remainder skips the "on or after" place: items 0, 2, 3, 4 and 5 of a block give 1, 3, 4,
    // 5 and 6, and those above 2 are lowered by one to weeks 1 to 5. Item 9 is weekday 2, week 2.
    if (item % 7 != 1) {
        const int week = (item + 1) % 7;
        half.day = 0;
        half.week = int16_t(week > 2 ? week - 1 : week);
    } else if (!onAfterShown) {
        // A newly chosen "on or after" rule starts at day 1. If one was showing already, its day
        // stays, so moving from Sunday to Monday on or after the 8th keeps the 8.
        half.day = 1;
        half.week = 1;
    }
    return half;
}

// Whole hours are named in hours and everything else in minutes: 7200 gives 2 hours, 5400 gives 90
// minutes. Seconds beyond a full minute are ignored, and less than a minute either way reads as 0
// minutes.
QString DSTRuleEditor::_menuItemTitleForAdjustment(qint64 a) {
    if (qAbs(a % 3600) >= 60) {
        if (a >= 60 && a <= 119)
            return L("Minute");
        return formatText(L("Minutes"), {a / 60});
    }
    if (qAbs(a) >= 3600) {
        if (a - 3600 >= 0 && a - 3600 <= 3599)
            return L("Hour");
        return formatText(L("Hours"), {a / 3600});
    }
    return formatText(L("Minutes"), {0});
}

// --- The record ---------------------------------------------------------------------------

DSTInfo DSTRuleEditor::info(int period) const {
    // Without a record the caller gets a default DSTInfo. Period 2 is the first element of an
    // array, while period 1 is stored directly.
    if (!hasRecord())
        return {};
    const Dict& r = **m_record;
    if (period == 2)
        return dstInfo(r.value(field::DSTInfo2).at(0).data());
    return dstInfo(r.value(field::DSTInfo).data());
}

void DSTRuleEditor::setInfo(int period, const DSTInfo& value) {
    if (!hasRecord())
        return;
    // Storing period 2 replaces the whole array with a single element, so further rules that
    // fillFromRecord left in place are gone after the first edit of period 2.
    const Value data = Value::fromData(dataWithDSTInfo(value));
    if (period == 2)
        (*m_record)->insert(field::DSTInfo2, Array{data});
    else
        (*m_record)->insert(field::DSTInfo, data);
}

bool DSTRuleEditor::hasPeriod2() const {
    if (!hasRecord())
        return false;
    // An empty array counts as no second period, which keeps info(2) from asking for an element
    // that isn't there.
    const Value extra = (*m_record)->value(field::DSTInfo2);
    return extra.isArray() && extra.count() > 0;
}

bool DSTRuleEditor::usesDST() const {
    return hasRecord() &&
           (info(1).observes || HRLBoolValue((*m_record)->value(field::DSTAllYearRound)));
}

// isHidden tells whether the box itself was hidden, not whether it is on screen, so the answer
// also holds before the window is first shown.
bool DSTRuleEditor::period2Shown() const {
    return !m_period2.box->isHidden();
}

int DSTRuleEditor::period2Offset() const {
    // A missing layout or a negative spacing counts as 0.
    const int spacing = layout() ? std::max(layout()->spacing(), 0) : 0;
    return m_period2.box->sizeHint().height() + spacing;
}

// --- Filling --------------------------------------------------------------------------

void DSTRuleEditor::fillFromRecord(bool resetAdjustment, bool cutExtraRules) {
    if (!hasRecord())
        return;
    // The general row and period 1 are filled in any case; period 2 only when the record has one,
    // and before its box is shown.
    setGeneral(resetAdjustment);
    setPeriod(1, info(1));
    if (hasPeriod2()) {
        const Value extra = (*m_record)->value(field::DSTInfo2);
        // Cutting changes the record during the fill: only the first extra rule remains.
        if (cutExtraRules && extra.count() > 1)
            (*m_record)->insert(field::DSTInfo2, Array{extra.at(0)});
        setPeriod(2, info(2));
        showPeriod2(true);
    } else {
        showPeriod2(false);
    }
}

void DSTRuleEditor::setGeneral(bool resetAdjustment) {
    const DSTInfo rule = info(1);
    const Value allYear = (*m_record)->value(field::DSTAllYearRound);
    // Either source turns the controls on, since all-year use is stored with the rule's own
    // observes switched off.
    const bool on = rule.observes || HRLBoolValue(allYear);
    if (m_daylightSavingTime)
        m_daylightSavingTime->setChecked(on);
    m_adjustment->setEnabled(on);
    // Drops the item an earlier fill added for an unlisted offset. The loop must stop after the
    // removal, because the indexes behind it have moved.
    if (resetAdjustment)
        for (int i = 0; i < m_adjustmentSecs->count(); ++i)
            if (tagOf(m_adjustmentSecs, i) <= 0) {
                m_adjustmentSecs->removeItem(i);
                break;
            }
    // An offset of the pop-up's own is selected by its item; any other one gets an item of
    // its own, tagged with the negated offset (or, when not positive, the offset itself, so
    // that it keeps its sign and is never taken for the item of its absolute value).
    const int a = rule.offset;
    // With 2700 absent from the list, the first search fails and the second looks for -2700, the
    // tag such an item would have. The check on kOffsetRole then rejects an item that shares the
    // tag but stands for another offset, such as a real -2700.
    int item = itemWithTag(m_adjustmentSecs, a);
    if (item < 0 && a > 0)
        item = itemWithTag(m_adjustmentSecs, -a);
    if (item < 0 || m_adjustmentSecs->itemData(item, kOffsetRole).toInt() != a) {
        const int tag = a > 0 ? -a : a;
        int at = 0;
        // Keeps the list in ascending order: a positive offset goes before the first item whose
        // tag is not smaller.
        while (at < m_adjustmentSecs->count() && tagOf(m_adjustmentSecs, at) < a)
            ++at;
        m_adjustmentSecs->insertItem(at, _menuItemTitleForAdjustment(a));
        m_adjustmentSecs->setItemData(at, tag, kTagRole);
        m_adjustmentSecs->setItemData(at, a, kOffsetRole);
        item = at;
    }
    m_adjustmentSecs->setCurrentIndex(item);
    m_adjustmentSecs->setEnabled(on);
    // The presence of the key selects the mode, and its value says whether it is on. A stored
    // false therefore still shows "all year round", switched off.
    m_allYearRound->setCurrentIndex(allYear.isNull() ? 0 : 1);
    m_allYearRound->setEnabled(on);
}

// Enables days 29 to 31 as far as the month has them and returns its last day. For April that is
// 30, so only day 31 is disabled. The month is clamped, so a stored value outside 1 to 12 can't
// reach the month table.
int DSTRuleEditor::syncDays(QComboBox* dayPopUp, int month) {
    const int n = HRLLastDayOfMonth(std::clamp(month, 1, 12), kMonthLengthYear);
    // Position of day 29: 29 + 48 = 77 in the long list, 29 - 1 = 28 in the plain one.
    const int first = dayPopUp->count() == kDayItems ? 77 : 28;
    for (int d = 29; d <= 31; ++d)
        setItemEnabled(dayPopUp, first + d - 29, d <= n);
    return n;
}

// A half shows either its single month pop-up or the pair for day and month, never both.
void DSTRuleEditor::showOnAfter(const Half& h, const DSTInfoHalf& half, bool enabled) {
    const bool onAfter = isOnOrAfter(half);
    h.month->setVisible(!onAfter);
    h.beginDay->setVisible(onAfter);
    h.beginMonth->setVisible(onAfter);
    h.month->setEnabled(enabled);
    h.beginDay->setEnabled(enabled);
    h.beginMonth->setEnabled(enabled);
}

void DSTRuleEditor::setPeriod(int period, const DSTInfo& rule) {
    Period& p = periodRef(period);
    for (bool begin : {true, false}) {
        const Half h = halfControls(p, begin);
        const DSTInfoHalf& half = begin ? rule.begin : rule.end;
        h.secs->setDate(Date(kTimeBase + half.seconds));
        h.day->setCurrentIndex(_itemIndexForDay(half.day, half.weekday, half.week));
        syncDays(h.day, half.month);
        // Only the pop-ups this kind of rule shows are set; onDay fills the others when the user
        // changes the kind.
        if (isOnOrAfter(half)) {
            syncDays(h.beginDay, half.month);
            h.beginDay->setCurrentIndex(half.day - 1);
            h.beginMonth->setCurrentIndex(half.month - 1);
        } else {
            h.month->setCurrentIndex(half.month - 1);
        }
        showOnAfter(h, half, rule.observes);
    }
    syncPeriod(period, rule);
}

// Changes only what is enabled. The values stay visible and the rule stays in the record when
// daylight saving is off.
void DSTRuleEditor::syncPeriod(int period, const DSTInfo& rule) {
    Period& p = periodRef(period);
    const bool e = rule.observes;
    p.begins->setEnabled(e);
    p.ends->setEnabled(e);
    for (bool begin : {true, false}) {
        const Half h = halfControls(p, begin);
        h.secs->setEnabled(e);
        h.day->setEnabled(e);
        h.month->setEnabled(e);
        h.beginDay->setEnabled(e);
        h.beginMonth->setEnabled(e);
    }
    p.addRemove->setEnabled(e);
}

void DSTRuleEditor::showPeriod2(bool show) {
    if (show != period2Shown()) {
        QWidget* sheet = window();
        // Both measurements must come before the box changes, since the new height is the old one
        // plus or minus the offset: 300 with an offset of 120 becomes 420, and hiding the box
        // returns it to 300.
        const int offset = period2Offset();
        const int before = sheet ? sheet->height() : 0;
        if (show)
            m_period2.box->show();
        else
            m_period2.box->hide();
        // The sheet grows or shrinks downward by the box: its top edge stays.
        if (sheet && sheet != this) {
            // The layouts learn of the box at once, so the sheet's minimum size lets it shrink.
            for (QWidget* w = this; w && w != sheet; w = w->parentWidget()) {
                if (QLayout* l = w->layout())
                    l->activate();
                w->updateGeometry();
            }
            if (QLayout* l = sheet->layout())
                l->activate();
            sheet->resize(sheet->width(), before + (show ? offset : -offset));
        }
    }
    // Runs even if the box was already in the wanted state, because a click has by then toggled
    // the checkable button by itself.
    m_period1.addRemove->setChecked(show);
    m_period1.addRemove->setIcon(show ? VLServicesBarAppearance::removeTemplate()
                                      : VLServicesBarAppearance::addTemplate());
}

// --- Actions --------------------------------------------------------------------------

void DSTRuleEditor::onDaylightSavingTime(bool on) {
    if (!hasRecord())
        return;
    // In all-year mode the switch is the value of the key, kept as false when off so that the mode
    // isn't lost. In period mode it is the observes of each stored period.
    if (m_allYearRound->currentData(kTagRole).toInt() == 1) {
        (*m_record)->insert(field::DSTAllYearRound, on);
    } else {
        DSTInfo rule = info(1);
        rule.observes = on;
        setInfo(1, rule);
        syncPeriod(1, rule);
        if (hasPeriod2()) {
            DSTInfo second = info(2);
            second.observes = on;
            setInfo(2, second);
            syncPeriod(2, second);
        }
    }
    // Computed after the writes above, since usesDST reads the record.
    const bool uses = usesDST();
    m_adjustment->setEnabled(uses);
    m_adjustmentSecs->setEnabled(uses);
    m_allYearRound->setEnabled(uses);
    if (dstUsageChanged)
        dstUsageChanged(uses);
}

void DSTRuleEditor::onAdjustmentSecs(int item) {
    if (!hasRecord() || item < 0)
        return;
    const int a = m_adjustmentSecs->itemData(item, kOffsetRole).toInt();
    DSTInfo rule = info(1);
    // Choosing the current offset again writes nothing and doesn't call adjustmentChanged.
    if (rule.offset == a)
        return;
    rule.offset = a;
    setInfo(1, rule);
    if (hasPeriod2()) {
        DSTInfo second = info(2);
        second.offset = a;
        setInfo(2, second);
    }
    if (adjustmentChanged)
        adjustmentChanged();
}

void DSTRuleEditor::onAllYearRound(int item) {
    if (!hasRecord() || item < 0)
        return;
    const bool allYear = tagOf(m_allYearRound, item) == 1;
    if (allYear)
        (*m_record)->insert(field::DSTAllYearRound, true);
    else
        (*m_record)->remove(field::DSTAllYearRound);
    // Observes is the opposite of all-year use. The periods keep their dates and times while it is
    // off, so going back to periods brings them back. Daylight saving stays in use either way, so
    // the general row needs no update.
    DSTInfo rule = info(1);
    rule.observes = !allYear;
    setInfo(1, rule);
    syncPeriod(1, rule);
    if (hasPeriod2()) {
        DSTInfo second = info(2);
        second.observes = !allYear;
        setInfo(2, second);
        syncPeriod(2, second);
    }
}

void DSTRuleEditor::onSecs(int period, bool begin) {
    if (!hasRecord())
        return;
    // The time is rebuilt from hour and minute, so stored seconds below a full minute are lost on
    // an edit: 2:30 is written as 9000.
    const Half h = halfControls(periodRef(period), begin);
    DSTInfo rule = info(period);
    (begin ? rule.begin : rule.end).seconds = h.secs->hour() * 3600 + h.secs->minute() * 60;
    setInfo(period, rule);
}

void DSTRuleEditor::onDay(int period, bool begin, int item) {
    if (!hasRecord() || item < 0)
        return;
    const Half h = halfControls(periodRef(period), begin);
    DSTInfo rule = info(period);
    DSTInfoHalf& half = begin ? rule.begin : rule.end;
    // Must be read before showOnAfter changes the visibility; it decides whether the old day is
    // kept and which pop-ups need filling.
    const bool wasOnAfter = !h.beginDay->isHidden();
    half = halfForDayItem(item, half, wasOnAfter);
    // The month moves with the change of kind, because each kind shows it in a different pop-up.
    // The day list was not kept up to date while hidden, so it is matched to the month here.
    if (isOnOrAfter(half) && !wasOnAfter) {
        syncDays(h.beginDay, half.month);
        h.beginDay->setCurrentIndex(0);
        h.beginMonth->setCurrentIndex(half.month - 1);
    } else if (!isOnOrAfter(half) && wasOnAfter) {
        h.month->setCurrentIndex(half.month - 1);
    }
    showOnAfter(h, half, rule.observes);
    setInfo(period, rule);
}

void DSTRuleEditor::onMonth(int period, bool begin, int item) {
    if (!hasRecord() || item < 0)
        return;
    const Half h = halfControls(periodRef(period), begin);
    DSTInfo rule = info(period);
    DSTInfoHalf& half = begin ? rule.begin : rule.end;
    const int month = item + 1;
    const int n = syncDays(h.day, month);
    // Only a fixed day can lie beyond this limit, as weekday items end at 47. Going from 31
    // January to April, item 79 exceeds 78, so item 78 is selected and day 30 stored.
    if (h.day->currentIndex() > n + 48) {
        h.day->setCurrentIndex(n + 48);
        half.day = int16_t(n);
    }
    half.month = int16_t(month);
    setInfo(period, rule);
}

void DSTRuleEditor::onBeginDay(int period, bool begin, int item) {
    if (!hasRecord() || item < 0)
        return;
    // Only the day changes; the weekday stays, so "Sunday on or after the 8th" can become "on or
    // after the 15th".
    DSTInfo rule = info(period);
    (begin ? rule.begin : rule.end).day = int16_t(item + 1);
    setInfo(period, rule);
}

void DSTRuleEditor::onBeginMonth(int period, bool begin, int item) {
    if (!hasRecord() || item < 0)
        return;
    const Half h = halfControls(periodRef(period), begin);
    DSTInfo rule = info(period);
    DSTInfoHalf& half = begin ? rule.begin : rule.end;
    const int month = item + 1;
    // The long list is matched too, though its selected item isn't a fixed day, so that a later
    // switch to one offers only days of this month.
    syncDays(h.day, month);
    const int n = syncDays(h.beginDay, month);
    // Index 30 (day 31) with April's n = 30 moves to index 29, and the stored day becomes 30.
    if (h.beginDay->currentIndex() >= n) {
        h.beginDay->setCurrentIndex(n - 1);
        half.day = int16_t(n);
    }
    half.month = int16_t(month);
    setInfo(period, rule);
}

void DSTRuleEditor::onAddRemovePeriod() {
    if (!hasRecord())
        return;
    if (!period2Shown()) {
        const DSTInfo first = info(1);
        DSTInfo second;
        // The new period takes over the shared on/off state and offset from period 1; its two
        // halves start out identical.
        second.observes = first.observes;
        second.offset = first.offset;
        second.begin = second.end = DSTInfoHalf{0, 0, 1, 1, 1};
        setInfo(2, second);
        setPeriod(2, second);
        showPeriod2(true);
    } else {
        // Removing period 1 while two are shown moves period 2 into its place, in the record and
        // then in the controls.
        const DSTInfo second = info(2);
        setInfo(1, second);
        (*m_record)->remove(field::DSTInfo2);
        setPeriod(1, second);
        showPeriod2(false);
    }
}

// Drops period 2 and leaves period 1 as it is.
void DSTRuleEditor::onRemovePeriod() {
    if (!hasRecord() || !period2Shown())
        return;
    (*m_record)->remove(field::DSTInfo2);
    showPeriod2(false);
}

} // namespace hrl
