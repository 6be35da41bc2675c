/*
 * Builds the pane that edits three menus' option records, one record at a time. The menu pop-up
 * carries the record keys as item data, and the selected key decides which record the handlers
 * read and write. A user action stores one field, refreshes the sample line and the apply-to-all
 * button where they depend on it, and for some changes to the menu-bar record posts a message.
 * Loading runs the other way: _updateControls copies the selected record into the widgets. The
 * sample has no moment to show until the first updatePane call fixes one.
 */
#include "MenusPreferences.h"

#include "PreferencesShell.h"

#include "controls/text/StringExtensions.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"

#include <QListView>
#include <QStandardItemModel>

namespace hrl {

namespace {

// Row of the Dock entry in the menu pop-up. It must match the order of the titles in buildView and
// of kRecordKeys.
constexpr int kDockItem = 1;

// Indexed by pop-up row: awakeFromNib attaches entry i to row i. Reordering this array without the
// titles in buildView would make one title edit another menu's record.
const QLatin1String kRecordKeys[] = {key::PaletteMenuOptions, key::DockMenuOptions,
                                     key::MenuBarMenuOptions};

// The eleven keys of an options record, in the order the apply-to-all check compares them.
const QLatin1String kRecordFields[] = {
    field::ShowWeekday, field::WeekdayStyle,       field::ShowDate,           field::DateStyle,
    field::ShowTime,    field::ShowSeconds,        field::ShowUTCOffset,      field::ShowClocks,
    field::ClocksGroup, field::ShowDSTTransitions, field::TransitionDateStyle};

// The tag goes into the item data, so the stored number need not equal the row: FullWeekday stands
// at row 1 but carries 4. Such pop-ups must be selected and read by tag, not by index.
QComboBox* makeTaggedPopUp(std::initializer_list<std::pair<const char*, qint64>> items) {
    auto* popUp = new QComboBox;
    for (const auto& [text, tag] : items)
        popUp->addItem(localized(text), tag);
    return popUp;
}

} // namespace

// buildView has to come first: the widget pointers have no value until it runs, and awakeFromNib
// dereferences them.
MenusPreferences::MenusPreferences(PreferencesShell& shell) : m_shell(shell) {
    buildView();
    awakeFromNib();
}

// The observer callbacks capture this, so they must be removed before the pane goes; a later
// notification would otherwise call into a destroyed object.
MenusPreferences::~MenusPreferences() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MenusPreferences::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MenusPane"));
    menu = makePopUp({"PaletteMenu", "DockMenu", "MenuBarMenu"});
    showLocalWeekday = makeCheckBox("LocalWeekday");
    localWeekdayStyle = makeTaggedPopUp({{"ShortWeekday", 1}, {"FullWeekday", 4}});
    showLocalDate = makeCheckBox("LocalDate");
    localDateStyle =
        makeTaggedPopUp({{"ShortDateStyle", 1}, {"MediumDateStyle", 2}, {"LongDateStyle", 3}});
    showLocalTime = makeCheckBox("LocalTime");
    showLocalSeconds = makeCheckBox("WithSeconds");
    showLocalUTCOffset = makeCheckBox("WithUTCOffset");
    sample = new QLabel;
    sample->setMinimumWidth(360);
    showClocks = makeCheckBox("ShowClocksInMenu");
    // The middle title is only a start value, which _updateControls replaces to suit the edited
    // menu. The row number itself is what gets stored, so the order of these three items must
    // stay.
    clocksGroup = makePopUp({"AllClocks", "PaletteClocks", "HiddenClocks"});
    showDSTTransitions = makeCheckBox("ShowDSTTransitionsInMenu");
    transitionLabel1 = makeLabel("TransitionDatesIn");
    transitionDateStyle = makeTaggedPopUp({{"ShortDateStyle", 1},
                                           {"MediumDateStyle", 2},
                                           {"LongDateStyle", 3},
                                           {"FullDateStyle", 4}});
    transitionLabel2 = makeLabel("TransitionDatesStyle");
    applyToAll = new QPushButton(localized("ApplyToAllMenus"));

    PaneForm form(view);
    form.addRow(makeLabel("EditedMenu"), {menu});
    form.addSpacing(8);
    form.addRow(nullptr, {showLocalWeekday, localWeekdayStyle});
    form.addRow(nullptr, {showLocalDate, localDateStyle});
    form.addRow(nullptr, {showLocalTime, showLocalSeconds, showLocalUTCOffset});
    form.addRow(nullptr, {sample});
    form.addSpacing(8);
    form.addRow(nullptr, {showClocks, clocksGroup});
    form.addRow(nullptr, {showDSTTransitions});
    form.addRow(nullptr, {transitionLabel1, transitionDateStyle, transitionLabel2});
    form.addSpacing(8);
    form.addRow(nullptr, {applyToAll});
    form.finish();
    setView(view);

    // The handlers hang on clicked and activated, which Qt emits for user actions but not for
    // setChecked or setCurrentIndex. That lets _updateControls fill the widgets without the
    // handlers writing the values straight back.
    connect(menu, &QComboBox::activated, this, &MenusPreferences::onMenu);
    connect(showLocalWeekday, &QCheckBox::clicked, this, &MenusPreferences::onShowLocalWeekday);
    connect(localWeekdayStyle, &QComboBox::activated, this, &MenusPreferences::onLocalWeekdayStyle);
    connect(showLocalDate, &QCheckBox::clicked, this, &MenusPreferences::onShowLocalDate);
    connect(localDateStyle, &QComboBox::activated, this, &MenusPreferences::onLocalDateStyle);
    connect(showLocalTime, &QCheckBox::clicked, this, &MenusPreferences::onShowLocalTime);
    connect(showLocalSeconds, &QCheckBox::clicked, this, &MenusPreferences::onShowLocalSeconds);
    connect(showLocalUTCOffset, &QCheckBox::clicked, this, &MenusPreferences::onShowLocalUTCOffset);
    connect(showClocks, &QCheckBox::clicked, this, &MenusPreferences::onShowClocks);
    connect(clocksGroup, &QComboBox::activated, this, &MenusPreferences::onClocksGroup);
    connect(showDSTTransitions, &QCheckBox::clicked, this, &MenusPreferences::onShowDSTTransitions);
    connect(transitionDateStyle, &QComboBox::activated, this,
            &MenusPreferences::onTransitionDateStyle);
    connect(applyToAll, &QPushButton::clicked, this, &MenusPreferences::onApplyToAll);
}

// The order counts here. The keys must be attached before selectStoredMenu searches for one of
// them, and a row must be selected before _updateControls reads the record that belongs to it.
void MenusPreferences::awakeFromNib() {
    _sampleDate.reset();
    for (int i = 0; i < 3; ++i)
        menu->setItemData(i, QString(kRecordKeys[i]));
    setDockItemHidden(!m_shell.applicationIconInDockIsVisible());
    selectStoredMenu();
    _updateControls();
    _updateApplyToAll();
    auto& center = NotificationCenter::defaultCenter();
    for (QLatin1String name : {msg::DateTimePreferencesDidChange, msg::DateTimeDidChange})
        center.addObserver(this, QString(name), std::nullopt,
                           [this](const Notification&) { onDateTimePreferencesChanged(); });
    if (VLOperatingSystem::is10_9orLater())
        center.addObserver(this, QString(msg::DockIconVisibilityChanged), QString(msg::Object),
                           [this](const Notification&) { onDockIconVisibilityChanged(); });
}

// Hides and disables the Dock row, or brings it back, without removing it, so the rows keep
// matching kRecordKeys. If the view or model is of another class, the cast gives null and that
// half is passed over.
void MenusPreferences::setDockItemHidden(bool hidden) {
    if (auto* list = qobject_cast<QListView*>(menu->view()))
        list->setRowHidden(kDockItem, hidden);
    // Out of the list is not enough: the arrow keys and the wheel pass over disabled items
    // only.
    if (auto* model = qobject_cast<QStandardItemModel*>(menu->model()))
        if (QStandardItem* item = model->item(kDockItem))
            item->setEnabled(!hidden);
}

// findData gives -1 when no row carries the stored key. With no row selected, editedKey returns an
// empty string.
void MenusPreferences::selectStoredMenu() {
    setCurrentIndex(*menu, menu->findData(gPreferences->stringForKey(key::MenuOptions)));
}

// Reads the pop-up and not the stored MenuOptions value. The two differ between the user's choice
// and its storing, which is how onMenu recognises a real change.
QString MenusPreferences::editedKey() const {
    return menu->currentData().toString();
}

Dict MenusPreferences::editedRecord() const {
    return gPreferences->dictForKey(editedKey());
}

// Reads the whole record, replaces one field and writes the whole record back. The widgets are not
// consulted for the other fields, so the setting behind a disabled control survives.
void MenusPreferences::storeField(QLatin1String field, const Value& value) {
    Dict record = editedRecord();
    record.insert(QString(field), value);
    gPreferences->setDict(editedKey(), record);
}

void MenusPreferences::notify() const {
    if (editedKey() == key::MenuBarMenuOptions)
        postPreferencesMessage(msg::MenuBarMenuOptionsChanged);
}

// Loads the selected record into the widgets and then enables the dependent ones. It neither
// stores nor posts, so it can be called again whenever the selection changes.
void MenusPreferences::_updateControls() {
    const Dict record = editedRecord();
    auto flag = [&record](QLatin1String f) { return record.value(f).boolValue(); };
    setChecked(*showLocalWeekday, flag(field::ShowWeekday));
    setChecked(*showLocalDate, flag(field::ShowDate));
    setChecked(*showLocalTime, flag(field::ShowTime));
    setChecked(*showLocalSeconds, flag(field::ShowSeconds));
    setChecked(*showLocalUTCOffset, flag(field::ShowUTCOffset));
    setChecked(*showClocks, flag(field::ShowClocks));
    setChecked(*showDSTTransitions, flag(field::ShowDSTTransitions));
    selectItemWithTag(*localWeekdayStyle, record.value(field::WeekdayStyle).integerValue());
    selectItemWithTag(*localDateStyle, record.value(field::DateStyle).integerValue());
    selectItemWithTag(*transitionDateStyle,
                      record.value(field::TransitionDateStyle).integerValue());
    static const char* const groupTitles[] = {"PaletteClocks", "DockClocks", "MenuBarClocks"};
    // Row 1 stands for the clocks of the edited menu itself, so its title follows the menu: with
    // row 2 selected it becomes MenuBarClocks. The max turns the -1 of an empty selection into 0,
    // a valid index of the array.
    clocksGroup->setItemText(1, localized(groupTitles[std::max(0, menu->currentIndex())]));
    setCurrentIndex(*clocksGroup, int(record.value(field::ClocksGroup).integerValue()));

    localWeekdayStyle->setEnabled(flag(field::ShowWeekday));
    localDateStyle->setEnabled(flag(field::ShowDate));
    showLocalSeconds->setEnabled(flag(field::ShowTime));
    showLocalUTCOffset->setEnabled(flag(field::ShowTime));
    clocksGroup->setEnabled(flag(field::ShowClocks));
    transitionDateStyle->setEnabled(flag(field::ShowDSTTransitions));
    setCaptionsEnabled({transitionLabel1, transitionLabel2}, flag(field::ShowDSTTransitions));
}

// Without a moment or a clocks list the line stays empty and the placeholder text is shown. The
// line is made from the stored record, so a handler must call storeField before this.
void MenusPreferences::_updateSample() {
    QString line = _sampleDate && gClocksList
                       ? gClocksList->localClockForDate(*_sampleDate, editedRecord())
                       : QString();
    if (!isValid(line))
        line = localized("EmptyExample");
    sample->setText(formatText(localized("Example"), {line}));
}

// The button is enabled only while copying would change something. Comparing the palette's record
// with the others is enough, since records equal to it also equal each other. If only the Dock
// record differs and the Dock icon is not visible, the button stays off.
void MenusPreferences::_updateApplyToAll() {
    const Dict palette = gPreferences->dictForKey(key::PaletteMenuOptions);
    const Dict dock = gPreferences->dictForKey(key::DockMenuOptions);
    const Dict menuBar = gPreferences->dictForKey(key::MenuBarMenuOptions);
    // Without the Dock icon its menu does not exist: its record does not count.
    const bool withDock = m_shell.applicationIconInDockIsVisible();
    bool differ = false;
    for (QLatin1String f : kRecordFields) {
        const Value p = palette.value(f);
        if (p != menuBar.value(f) || (withDock && p != dock.value(f))) {
            differ = true;
            break;
        }
    }
    applyToAll->setEnabled(differ);
}

// Later showings return at once, so the sample keeps its moment and does not move on each time the
// pane is opened.
void MenusPreferences::updatePane() {
    if (_sampleDate)
        return;
    _sampleDate = now();
    _updateSample();
}

// Only the choice of record changes here. The three records stay as they were, so the apply-to-all
// button needs no new check.
void MenusPreferences::onMenu() {
    const QString chosen = editedKey();
    if (chosen == gPreferences->stringForKey(key::MenuOptions))
        return;
    gPreferences->setString(key::MenuOptions, chosen);
    _updateControls();
    _updateSample();
}

// Common path of the three show-local boxes. The field is stored first, because the sample and the
// button check both read the stored records.
void MenusPreferences::onShowLocalPart(QCheckBox* box, QLatin1String f, QComboBox* dependent,
                                       std::initializer_list<QCheckBox*> others) {
    const bool on = box->isChecked();
    storeField(f, on);
    if (dependent)
        dependent->setEnabled(on);
    _updateSample();
    _updateApplyToAll();
    // The other boxes decide whether the whole line came or went. With date and time off, a click
    // on weekday makes the line appear or vanish and notifies; with time on, the same click only
    // changes the line's content and does not.
    bool othersOff = true;
    for (QCheckBox* other : others)
        othersOff &= !other->isChecked();
    if (othersOff)
        notify();
}

void MenusPreferences::onShowLocalWeekday() {
    onShowLocalPart(showLocalWeekday, field::ShowWeekday, localWeekdayStyle,
                    {showLocalDate, showLocalTime});
}

void MenusPreferences::onShowLocalDate() {
    onShowLocalPart(showLocalDate, field::ShowDate, localDateStyle,
                    {showLocalWeekday, showLocalTime});
}

// Two boxes depend on this one, while onShowLocalPart handles a single pop-up, so they are
// switched here and nullptr is passed as the dependent.
void MenusPreferences::onShowLocalTime() {
    showLocalSeconds->setEnabled(showLocalTime->isChecked());
    showLocalUTCOffset->setEnabled(showLocalTime->isChecked());
    onShowLocalPart(showLocalTime, field::ShowTime, nullptr, {showLocalWeekday, showLocalDate});
}

void MenusPreferences::onLocalWeekdayStyle() {
    const qint64 tag = selectedTag(*localWeekdayStyle);
    // Qt emits activated even when the user picks the item already selected. The comparison keeps
    // such a pick from storing and refreshing for nothing.
    if (tag == editedRecord().value(field::WeekdayStyle).integerValue())
        return;
    storeField(field::WeekdayStyle, tag);
    _updateSample();
    _updateApplyToAll();
}

void MenusPreferences::onLocalDateStyle() {
    const qint64 tag = selectedTag(*localDateStyle);
    if (tag == editedRecord().value(field::DateStyle).integerValue())
        return;
    storeField(field::DateStyle, tag);
    _updateSample();
    _updateApplyToAll();
}

void MenusPreferences::onShowLocalSeconds() {
    storeField(field::ShowSeconds, showLocalSeconds->isChecked());
    _updateSample();
    _updateApplyToAll();
}

void MenusPreferences::onShowLocalUTCOffset() {
    storeField(field::ShowUTCOffset, showLocalUTCOffset->isChecked());
    _updateSample();
    _updateApplyToAll();
}

void MenusPreferences::onShowClocks() {
    storeField(field::ShowClocks, showClocks->isChecked());
    clocksGroup->setEnabled(showClocks->isChecked());
    _updateApplyToAll();
    notify();
}

void MenusPreferences::onClocksGroup() {
    // The row is stored as it is: 0, 1 or 2. This pop-up carries no tags.
    const qint64 group = clocksGroup->currentIndex();
    if (group == editedRecord().value(field::ClocksGroup).integerValue())
        return;
    storeField(field::ClocksGroup, group);
    _updateApplyToAll();
    notify();
}

void MenusPreferences::onShowDSTTransitions() {
    const bool on = showDSTTransitions->isChecked();
    storeField(field::ShowDSTTransitions, on);
    transitionDateStyle->setEnabled(on);
    setCaptionsEnabled({transitionLabel1, transitionLabel2}, on);
    _updateApplyToAll();
    notify();
}

void MenusPreferences::onTransitionDateStyle() {
    const qint64 tag = selectedTag(*transitionDateStyle);
    if (tag == editedRecord().value(field::TransitionDateStyle).integerValue())
        return;
    storeField(field::TransitionDateStyle, tag);
    _updateApplyToAll();
}

// Asks first, because the other menus' records are overwritten as a whole and their earlier
// contents are not kept.
void MenusPreferences::onApplyToAll() {
    const Alert question{localized("WantToApplyToAll"),
                         localized("CantUndo"),
                         {localized("Apply"), localized("Cancel")}};
    alertPresenter().beginSheet(view() ? view()->window() : nullptr, question, [this](int answer) {
        // The answer is the index in the button list above: 0 is Apply, 1 is Cancel.
        if (answer != 0)
            return;
        // Read when the answer arrives, so the copy holds the record as it is stored at that time.
        // The loop also writes the Dock record while its icon is not visible.
        const Dict record = editedRecord();
        for (QLatin1String k : kRecordKeys)
            gPreferences->setDict(k, record);
        // If the menu-bar record was the source, it was only rewritten with its own contents and
        // needs no message.
        if (editedKey() != key::MenuBarMenuOptions)
            postPreferencesMessage(msg::MenuBarMenuOptionsChanged);
        // The three records are equal now, so the result of _updateApplyToAll is known without
        // comparing them.
        applyToAll->setEnabled(false);
    });
}

// Before the first showing there is no moment, and updatePane will draw the sample with the
// settings valid then.
void MenusPreferences::onDateTimePreferencesChanged() {
    if (_sampleDate)
        _updateSample();
}

void MenusPreferences::onDockIconVisibilityChanged() {
    setDockItemHidden(!m_shell.applicationIconInDockIsVisible());
    if (editedKey() == gPreferences->stringForKey(key::MenuOptions))
        return;
    selectStoredMenu();
    _updateControls();
    _updateApplyToAll();
    if (_sampleDate)
        _updateSample();
}

} // namespace hrl
