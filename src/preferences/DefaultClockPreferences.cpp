/*
 * Control handlers turn a pop-up row or a check state into a stored value and write it into one
 * dictionary in the preferences; the constructor maps the other way to fill the controls. A chosen
 * format is stored as its place in the preferences list plus one, with 0 for none, while the
 * pop-ups show formats in sorted order, so the DateAndTimeFormats lists convert between the two.
 * Notifications about added, edited and deleted formats keep the rows in step, and a deletion also
 * renumbers the stored value. Rows are found by fixed offsets, so the pop-up layout and the offset
 * constants must change together.
 */
#include "preferences/DefaultClockPreferences.h"

#include "faces/LabelImage.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "preferences/PopUpTags.h"
#include "preferences/PreferencePaneServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace hrl {

namespace {

QString localized(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Where the user's formats start in each pop-up: after the fixed items and a separator.
constexpr int kTimeOffset = 2;
// Row 0 is the title, rows 1 to 3 are the styles and row 4 is the separator, so the first sorted
// format sits at row 5.
constexpr int kDateOffset = 5;

// Indexed by Box, as are kBoxTitles and m_boxes. All of them must keep the order of the enum, or a
// box would store its state under another box's key.
const QLatin1String kBoxKeys[11] = {
    field::ShowSeconds, field::ShowWeekday,   field::ShowDate,        field::ShowDateChange,
    field::ShowOffset,  field::ShowUTCOffset, field::ShowTimeZone,    field::ShowCity,
    field::Visible,     field::VisibleInDock, field::VisibleInMenuBar};
const char* const kBoxTitles[11] = {"ShowSeconds",    "ShowWeekday",  "ShowDate",
                                    "ShowDateChange", "ShowOffset",   "ShowUTCOffset",
                                    "ShowTimeZone",   "ShowCity",     "ShowInPalette",
                                    "ShowInDock",     "ShowInMenuBar"};

Dict templateFormat() {
    return gPreferences->dictForKey(key::DefaultClockFormat);
}

// Looks the global up on each call; the result can be null, which callers check before using it.
DateAndTimeFormats* formats(bool date) {
    return date ? gDateFormats : gTimeFormats;
}

// The position counts from 0 while label numbers count from 1, so label 3 has its name at position
// 2.
QString labelName(qsizetype position) {
    const Array labels = gPreferences->arrayForKey(key::Labels);
    return Bundle::mainBundle().localizedString(labels.value(position).value(field::Name).string(),
                                                QStringLiteral("Label"));
}

// Gives an empty icon when there is no image for the label, so the row still shows its name.
QIcon labelIcon(int label) {
    const LabelImage* image = labelImageForLabel(label);
    return image ? QIcon(QPixmap::fromImage(image->image())) : QIcon();
}

// Works on a copy, highest number first, so that removing by index never shifts an index that is
// still to be handled.
QList<qint64> descending(const Value& numbers) {
    QList<qint64> list;
    for (const Value& v : numbers.array())
        list << v.integerValue();
    std::sort(list.begin(), list.end(), std::greater<>());
    return list;
}

} // namespace

// Builds the controls, fills them from the template and only then observes notifications. The
// services are kept by reference and asked again when the Dock icon's visibility changes, so they
// must outlive this pane.
DefaultClockPreferences::DefaultClockPreferences(const PreferencePaneServices& services,
                                                 QObject* parent)
    : WindowViewController(parent), m_services(services) {
    auto* view = new QWidget;
    for (int b = 0; b < 11; ++b) {
        m_boxes[b] = new QCheckBox(localized(kBoxTitles[b]), view);
        // setChecked does not emit clicked, so filling the boxes below does not write the template
        // back.
        connect(m_boxes[b], &QCheckBox::clicked, this, [this, b] { onCheckBox(Box(b)); });
    }
    m_timeFormat = new QComboBox(view);
    m_timeFormat->addItem(localized("SystemTimeFormat"));
    m_dateFormat = new QComboBox(view);
    // The first fixed item only titles the system styles.
    addTaggedItem(*m_dateFormat, localized("SystemDateFormat"), -1);
    // Disabled so that the title cannot be picked. The cast relies on the combo box keeping its
    // default model, which is a QStandardItemModel.
    qobject_cast<QStandardItemModel*>(m_dateFormat->model())->item(0)->setEnabled(false);
    addTaggedItem(*m_dateFormat, localized("ShortDateStyle"), 1);
    addTaggedItem(*m_dateFormat, localized("MediumDateStyle"), 2);
    addTaggedItem(*m_dateFormat, localized("LongDateStyle"), 3);
    m_weekdayFormat = new QComboBox(view);
    addTaggedItem(*m_weekdayFormat, localized("ShortWeekday"), 1);
    addTaggedItem(*m_weekdayFormat, localized("FullWeekday"), 4);
    m_label = new QComboBox(view);
    m_label->addItem(localized("NoLabel"));
    // The separator takes row 1, so label n sits at row n + 1; the label handlers count on this.
    m_label->insertSeparator(1);
    for (int n = 1; n <= 10; ++n)
        m_label->addItem(labelIcon(n), labelName(n - 1));

    auto* top = new QVBoxLayout(view);
    auto* show = new QGroupBox(localized("DefaultClockShows"), view);
    auto* showGrid = new QGridLayout(show);
    // Fills two columns of four, top to bottom: DateChange (3) lands in row 3 of column 0, Offset
    // (4) in row 0 of column 1.
    for (int b = Seconds; b <= City; ++b)
        showGrid->addWidget(m_boxes[b], b % 4, b / 4);
    top->addWidget(show);
    auto* form = new QFormLayout;
    form->addRow(localized("TimeFormatCaption"), m_timeFormat);
    form->addRow(localized("DateFormatCaption"), m_dateFormat);
    form->addRow(localized("WeekdayFormatCaption"), m_weekdayFormat);
    form->addRow(localized("LabelCaption"), m_label);
    top->addLayout(form);
    auto* where = new QGroupBox(localized("DefaultClockVisibleIn"), view);
    // A hidden Dock box leaves its place to the menu-bar box below it.
    auto* whereBox = new QVBoxLayout(where);
    for (int b = Palette; b <= MenuBar; ++b)
        whereBox->addWidget(m_boxes[b]);
    top->addWidget(where);
    top->addStretch();

    // Filling from the template.
    const Dict format = templateFormat();
    for (int b = 0; b < 11; ++b)
        m_boxes[b]->setChecked(format.value(kBoxKeys[b]).boolValue());
    selectItemWithTag(*m_weekdayFormat, int(format.value(field::WeekdayStyle).integerValue()));
    // The separator is added only when there are formats to follow it. The formats get tag 0,
    // which tells them apart from the date styles 1 to 3 and the title's -1.
    for (bool date : {false, true}) {
        QComboBox* popUp = date ? m_dateFormat : m_timeFormat;
        const DateAndTimeFormats* list = formats(date);
        if (!list || list->numFormats() == 0)
            continue;
        popUp->insertSeparator(popUp->count());
        for (qsizetype s = 0; s < list->numFormats(); ++s)
            addTaggedItem(*popUp, list->localizedNameAtSortedFormatsIndex(s), 0);
    }
    // A stored 5 means place 4 in the preferences list; if that format sorts second, its sorted
    // index is 1 and its row is 1 + 2 = 3.
    const qint64 time = format.value(field::TimeFormat).integerValue();
    m_timeFormat->setCurrentIndex(
        time == 0 || !gTimeFormats
            ? 0
            : int(gTimeFormats->sortedFormatsIndexForPrefsIndex(time - 1)) + kTimeOffset);
    // The date style counts only while no user format is chosen, that is, while DateFormat is 0.
    const qint64 date = format.value(field::DateFormat).integerValue();
    if (date != 0 && gDateFormats)
        m_dateFormat->setCurrentIndex(int(gDateFormats->sortedFormatsIndexForPrefsIndex(date - 1)) +
                                      kDateOffset);
    else
        selectItemWithTag(*m_dateFormat, int(format.value(field::DateStyle).integerValue()));
    // Label 3 selects row 4, past "no label" and the separator; 0 selects row 0.
    const qint64 label = format.value(field::Label).integerValue();
    m_label->setCurrentIndex(int(label > 0 ? label + 1 : 0));
    m_boxes[Dock]->setVisible(m_services.applicationIconInDockIsVisible());

    // activated is emitted for a user's choice and not by setCurrentIndex, so the handlers stay
    // quiet when code moves the selection here or after a notification.
    connect(m_timeFormat, &QComboBox::activated, this, [this] { onTimeFormat(); });
    connect(m_dateFormat, &QComboBox::activated, this, [this] { onDateFormat(); });
    connect(m_weekdayFormat, &QComboBox::activated, this, [this] { onWeekdayFormat(); });
    connect(m_label, &QComboBox::activated, this, [this] { onLabel(); });

    auto& center = NotificationCenter::defaultCenter();
    const QString object(msg::Object);
    // The lambdas capture the loop variable by value, so each observer keeps its own choice
    // between dates and times.
    for (bool d : {false, true}) {
        center.addObserver(this, d ? msg::DateFormatAdded : msg::TimeFormatAdded, object,
                           [this, d](const Notification&) { onFormatAdded(d); });
        center.addObserver(this, d ? msg::DateFormatEdited : msg::TimeFormatEdited, object,
                           [this, d](const Notification& n) { onFormatEdited(d, n); });
        center.addObserver(this, d ? msg::DateFormatsDeleted : msg::TimeFormatsDeleted, object,
                           [this, d](const Notification& n) { onFormatsDeleted(d, n); });
    }
    center.addObserver(this, msg::LabelColorChanged, object,
                       [this](const Notification& n) { onLabelColorChanged(n); });
    center.addObserver(this, msg::LabelNameChanged, object,
                       [this](const Notification& n) { onLabelNameChanged(n); });
    center.addObserver(this, msg::DockIconVisibilityChanged, object,
                       [this](const Notification&) { onDockIconVisibilityChanged(); });
    view->resize(view->sizeHint().expandedTo(QSize(520, 0)));
    setView(view);
    setViewInitialFirstResponder(m_boxes[Seconds]);
}

// The observers capture this pane, so they must be gone before it is, or a later notification
// would call into a destroyed object.
DefaultClockPreferences::~DefaultClockPreferences() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Merges the changes into a copy of the stored template, which keeps the keys not named in them.
// The dictionary is written back once, however many values differ, and not at all when none does.
void DefaultClockPreferences::storeIfChanged(const Dict& changes) {
    Dict format = templateFormat();
    bool changed = false;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (format.value(it.key()) != it.value()) {
            format.insert(it.key(), it.value());
            changed = true;
        }
    }
    if (changed)
        gPreferences->setDict(key::DefaultClockFormat, format);
}

void DefaultClockPreferences::onCheckBox(Box box) {
    // A check box always stores.
    gPreferences->setDict(key::DefaultClockFormat,
                          withValue(templateFormat(), kBoxKeys[box], m_boxes[box]->isChecked()));
}

// The inverse of the constructor's mapping: row 3 is sorted index 1, and if that format has place
// 4 in the preferences list, 5 is stored. Row 0, or a missing list, stores 0 for the system
// format.
void DefaultClockPreferences::onTimeFormat() {
    const int i = m_timeFormat->currentIndex();
    const qint64 value = i == 0 || !gTimeFormats
                             ? 0
                             : gTimeFormats->prefsIndexForSortedFormatsIndex(i - kTimeOffset) + 1;
    storeIfChanged({{field::TimeFormat, value}});
}

// The tag decides the case: 0 is a user's format, found by its row, and a positive tag is a system
// style. A tag of -1 matches neither branch and stores nothing.
void DefaultClockPreferences::onDateFormat() {
    const int tag = selectedTag(*m_dateFormat);
    if (tag == 0 && gDateFormats) {
        const qsizetype position = gDateFormats->prefsIndexForSortedFormatsIndex(
            m_dateFormat->currentIndex() - kDateOffset);
        // Both keys go in together. The style is set to 1, so the short style is what remains if
        // this format is deleted later.
        storeIfChanged({{field::DateFormat, position + 1}, {field::DateStyle, 1}});
    } else if (tag > 0) {
        storeIfChanged({{field::DateFormat, 0}, {field::DateStyle, tag}});
    }
}

void DefaultClockPreferences::onWeekdayFormat() {
    storeIfChanged({{field::WeekdayStyle, selectedTag(*m_weekdayFormat)}});
}

// Row 4 stores label 3; row 0 stores 0, for no label.
void DefaultClockPreferences::onLabel() {
    const int i = m_label->currentIndex();
    storeIfChanged({{field::Label, i > 0 ? i - 1 : 0}});
}

void DefaultClockPreferences::onFormatAdded(bool date) {
    const DateAndTimeFormats* list = formats(date);
    QComboBox* popUp = date ? m_dateFormat : m_timeFormat;
    const int offset = date ? kDateOffset : kTimeOffset;
    if (!list || list->numFormats() == 0)
        return;
    // The added format is looked up as the last one in preferences order, and its sorted index
    // tells where its row belongs.
    const qsizetype s = list->sortedFormatsIndexForPrefsIndex(list->numFormats() - 1);
    // With no formats so far the pop-up ends just before the separator's place, for example at 1
    // item for times, so the separator has to come first.
    if (popUp->count() == offset - 1)
        popUp->insertSeparator(popUp->count());
    popUp->insertItem(int(s) + offset, list->localizedNameAtSortedFormatsIndex(s), 0);
}

// Renames the row or moves it to its new sorted place. The stored value needs no change, because
// it refers to the preferences list and not to the row.
void DefaultClockPreferences::onFormatEdited(bool date, const Notification& n) {
    const DateAndTimeFormats* list = formats(date);
    if (!list)
        return;
    QComboBox* popUp = date ? m_dateFormat : m_timeFormat;
    const int offset = date ? kDateOffset : kTimeOffset;
    const qsizetype position = n.userInfo.value(msg::EditedFormatKey).integerValue();
    const int s = int(list->sortedFormatsIndexForPrefsIndex(position));
    const int s0 = int(n.userInfo.value(msg::OldSortedFormatsIndexKey).integerValue());
    // An edited format that is not in the sorted list, or an old row past the end of the pop-up,
    // leaves the pop-up as it is.
    if (s < 0 || s0 + offset >= popUp->count())
        return;
    const QString name = list->localizedNameAtSortedFormatsIndex(s);
    if (s == s0) {
        popUp->setItemText(s + offset, name);
        return;
    }
    // Must be read before the removal, which makes the combo box select something else. The new
    // index fits the list without the old row: moving index 0 to 2 among three formats removes row
    // 0 + offset, then inserts at the end.
    const bool wasSelected = popUp->currentIndex() == s0 + offset;
    popUp->removeItem(s0 + offset);
    popUp->insertItem(s + offset, name, 0);
    if (wasSelected)
        popUp->setCurrentIndex(s + offset);
}

// Works out the new stored value from the deleted places, then removes the rows. Places refer to
// the preferences list and rows to the sorted order.
void DefaultClockPreferences::onFormatsDeleted(bool date, const Notification& n) {
    QComboBox* popUp = date ? m_dateFormat : m_timeFormat;
    const int offset = date ? kDateOffset : kTimeOffset;
    const QLatin1String key = date ? field::DateFormat : field::TimeFormat;
    // Both lists are applied highest first, whatever order they came in; they are not pairs.
    const QList<qint64> positions = descending(n.userInfo.value(msg::DeletedFormatsKey));
    const QList<qint64> rows = descending(n.userInfo.value(msg::OldSortedFormatsIndicesKey));
    Dict format = templateFormat();
    qint64 v = format.value(key).integerValue();
    bool ownDeleted = false;
    // v is a place plus one. With v = 4 and places 2 and 1 deleted, v drops to 3 and then to 2.
    // Taken lowest first, 1 would make v = 3, and 2 would then look like the chosen format itself.
    // A v of 0 matches no place and stays 0.
    for (qint64 d : positions) {
        if (ownDeleted)
            break;
        if (v == d + 1) {
            ownDeleted = true;
            v = 0;
        } else if (d < v - 1) {
            --v;
        }
    }
    gPreferences->setDict(key::DefaultClockFormat, withValue(format, key, v));
    for (qint64 row : rows)
        if (row + offset < popUp->count())
            popUp->removeItem(int(row + offset));
    // Only the fixed items and the separator are left, so the separator goes too; onFormatAdded
    // puts it back when needed.
    if (popUp->count() == offset)
        popUp->removeItem(offset - 1);
    // The chosen row is gone, so the selection falls back to the stored date style or to the
    // system time format. The local dictionary still holds the old format number, but only its
    // style is read here.
    if (ownDeleted) {
        if (date)
            selectItemWithTag(*popUp, int(format.value(field::DateStyle).integerValue()));
        else
            popUp->setCurrentIndex(0);
    }
}

// The index here is the label number, 1 to 10, and its row is one further down because of the
// separator.
void DefaultClockPreferences::onLabelColorChanged(const Notification& n) {
    const int label = int(n.userInfo.value(msg::IndexKey).integerValue());
    if (label < 1 || label > 10)
        return;
    m_label->setItemIcon(label + 1, QIcon());
    m_label->setItemIcon(label + 1, labelIcon(label));
}

// Unlike the color message, this one counts from 0: position 0 is label 1, at row 2.
void DefaultClockPreferences::onLabelNameChanged(const Notification& n) {
    const int p = int(n.userInfo.value(msg::IndexKey).integerValue());
    if (p < 0 || p > 9)
        return;
    m_label->setItemText(p + 2, labelName(p));
}

void DefaultClockPreferences::onDockIconVisibilityChanged() {
    m_boxes[Dock]->setVisible(m_services.applicationIconInDockIsVisible());
}

} // namespace hrl
