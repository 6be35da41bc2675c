/*
 * Builds the pane for the palette's look, rotation, start-up behaviour and hot key, and keeps it
 * in step with the stored preferences. Data runs both ways: a user action reads its control,
 * stores the value and, where a message is posted, posts it after storing, so that listeners find
 * the new value. A change made from the palette arrives as a notification naming the preference,
 * and the matching control is reloaded from the store. Helpers enable dependent controls from the
 * state of the widgets, so those must be set first. The pane is also the delegate of the hot key
 * field and suspends the hot key while it is edited.
 */
#include "PalettePreferences.h"

#include "FontSizeFormatter.h"
#include "PreferencesShell.h"

#include "controls/AccessibleNames.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/FinderCompare.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace hrl {

namespace {

// Row of AnalogClocks in the style pop-up, and also the stored PaletteStyle value, as the row is
// stored unchanged.
constexpr int kAnalogStyle = 1;
// Smallest size onPaletteFontSize stores from typed text. The list offers sizes from 9, so 8 can
// only be typed.
constexpr qint64 kSmallestFontSize = 8;

// Rounds and does not truncate: 0.29 * 100 comes out slightly below 29 in floating point and would
// otherwise show as 28%.
QString percentText(double opacity) {
    return QStringLiteral("%1%").arg(std::lround(opacity * 100));
}

} // namespace

// Suggestions only. The field is editable, so a stored size such as 15 is valid although the list
// goes from 14 to 16.
const QList<int>& PalettePreferences::paletteFontSizes() {
    static const QList<int> sizes{9,  10, 11, 12, 13, 14, 16, 18, 20,
                                  24, 28, 32, 36, 40, 48, 56, 64, 72};
    return sizes;
}

// awakeFromNib uses the widgets that buildView creates, so the two calls cannot change places.
PalettePreferences::PalettePreferences(PreferencesShell& shell) : m_shell(shell) {
    buildView();
    awakeFromNib();
}

// The two observers registered in awakeFromNib capture this. They are removed here so that no
// notification reaches a destroyed pane.
PalettePreferences::~PalettePreferences() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PalettePreferences::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("PalettePane"));
    hidePaletteControls = makeCheckBox("HidePaletteControlsBox");
    paletteLevel = makePopUp({"FloatingWindowLevel", "NormalWindowLevel", "Desktop"});
    paletteDarkBackground = makeCheckBox("DarkBackgroundBox");
    paletteFont = new QComboBox;
    paletteFont->setMinimumWidth(200);
    paletteFontSize = new QComboBox;
    paletteFontSize->setEditable(true);
    // By default Enter would add the typed text to the list of an editable combo box. NoInsert
    // keeps the list to the fixed sizes.
    paletteFontSize->setInsertPolicy(QComboBox::NoInsert);
    paletteFontSize->setMinimumWidth(64);
    paletteFontSize->setAccessibleName(accessibleString("FontSize"));
    // The inner line edit is a widget of its own and takes the typing, so it needs the same
    // accessible name as the combo box around it.
    paletteFontSize->lineEdit()->setAccessibleName(paletteFontSize->accessibleName());
    paletteOpacity = new ScaledSlider(0.2, 1.0, 1000);
    percent = new QLabel;
    percent->setMinimumWidth(40);
    opaquePaletteText = makeCheckBox("OpaquePaletteTextBox");
    paletteStyle = makePopUp({"DigitalClocks", "AnalogClocks"});
    dialSize = makeLabel("DialSize");
    paletteDialScale = new ScaledSlider(0.6, 1.0, 100);
    small = makeLabel("Small");
    medium = makeLabel("Medium");
    large = makeLabel("Large");
    displayClocksVertically = makeCheckBox("DisplayClocksVertically");
    condenseClocks = makeCheckBox("CondenseClocks");
    rotateClocksInPalette = makeCheckBox("RotateClocksInPaletteBox");
    paletteDelay = new ScaledSlider(1, 15, 10);
    sec1 = makeLabel("Seconds1");
    sec5 = makeLabel("Seconds5");
    sec10 = makeLabel("Seconds10");
    sec15 = makeLabel("Seconds15");
    effect = makeLabel("Effect");
    paletteEffect = makeEffectPopUp();
    showPaletteAtStartup = makeCheckBox("ShowPaletteAtStartup");
    showPaletteOnPrimaryScreen = makeCheckBox("ShowPaletteOnPrimaryScreen");
    showPaletteInAllSpaces = makeCheckBox("ShowPaletteInAllDesktops");
    usePaletteHotKey = makeCheckBox("UsePaletteHotKey");
    paletteHotKey = new VLKeyCombinationTextField;
    paletteHotKey->setMinimumWidth(140);
    // As delegate the pane is told when editing begins and ends and is asked to approve a
    // combination. The validator it uses for that is created later, in awakeFromNib, so it must
    // exist before the user can edit the field.
    paletteHotKey->setDelegate(this);

    PaneForm form(view);
    form.addRow(nullptr, {hidePaletteControls});
    form.addRow(makeLabel("WindowLevel"), {paletteLevel});
    form.addRow(nullptr, {paletteDarkBackground});
    form.addRow(makeLabel("Font"), {paletteFont, paletteFontSize});
    form.addRow(makeLabel("Opacity"), {paletteOpacity, percent});
    form.addRow(nullptr, {opaquePaletteText});
    form.addSpacing(8);
    form.addRow(makeLabel("Style"), {paletteStyle});
    form.addRow(dialSize, {paletteDialScale});
    form.addRow(nullptr,
                {makeTickLabels(*paletteDialScale, {small, medium, large}, {0.6, 0.8, 1.0})});
    form.addRow(nullptr, {displayClocksVertically});
    form.addRow(nullptr, {condenseClocks});
    form.addSpacing(8);
    form.addRow(nullptr, {rotateClocksInPalette});
    m_delayCaption = makeLabel("Delay");
    form.addRow(m_delayCaption, {paletteDelay});
    // The captions are not evenly spaced, so each comes with its value: on the range 1 to 15, 5
    // lies 4/14 of the way along and 10 lies 9/14. Captions and values must stay in the same
    // order.
    form.addRow(nullptr,
                {makeTickLabels(*paletteDelay, {sec1, sec5, sec10, sec15}, {1, 5, 10, 15})});
    form.addRow(effect, {paletteEffect});
    form.addSpacing(8);
    form.addRow(nullptr, {showPaletteAtStartup});
    form.addRow(nullptr, {showPaletteOnPrimaryScreen});
    form.addRow(nullptr, {showPaletteInAllSpaces});
    form.addRow(nullptr, {usePaletteHotKey, paletteHotKey});
    form.finish();
    setView(view);

    // The check boxes and pop-ups report through clicked and activated, which Qt emits for the
    // user's actions only. Setting these widgets from stored values therefore does not run the
    // handlers.
    connect(hidePaletteControls, &QCheckBox::clicked, this,
            &PalettePreferences::onHidePaletteControls);
    connect(paletteLevel, &QComboBox::activated, this, &PalettePreferences::onPaletteLevel);
    connect(paletteDarkBackground, &QCheckBox::clicked, this,
            &PalettePreferences::onPaletteDarkBackground);
    connect(paletteFont, &QComboBox::activated, this, &PalettePreferences::onPaletteFont);
    // A size can be picked from the list or typed, and both ways lead to one handler. If both
    // signals arrive for one change, the second call finds the size already stored and returns.
    connect(paletteFontSize, &QComboBox::activated, this, &PalettePreferences::onPaletteFontSize);
    connect(paletteFontSize->lineEdit(), &QLineEdit::editingFinished, this,
            &PalettePreferences::onPaletteFontSize);
    connect(paletteOpacity, &ScaledSlider::action, this, &PalettePreferences::onPaletteOpacity);
    connect(opaquePaletteText, &QCheckBox::clicked, this, &PalettePreferences::onOpaquePaletteText);
    connect(paletteStyle, &QComboBox::activated, this, &PalettePreferences::onPaletteStyle);
    connect(paletteDialScale, &ScaledSlider::action, this, &PalettePreferences::onPaletteDialScale);
    connect(displayClocksVertically, &QCheckBox::clicked, this,
            &PalettePreferences::onDisplayClocksVertically);
    connect(condenseClocks, &QCheckBox::clicked, this, &PalettePreferences::onCondenseClocks);
    connect(rotateClocksInPalette, &QCheckBox::clicked, this,
            &PalettePreferences::onRotateClocksInPalette);
    connect(paletteDelay, &ScaledSlider::action, this, &PalettePreferences::onPaletteDelay);
    connect(paletteEffect, &QComboBox::activated, this, &PalettePreferences::onPaletteEffect);
    connect(showPaletteAtStartup, &QCheckBox::clicked, this,
            &PalettePreferences::onShowPaletteAtStartup);
    connect(showPaletteOnPrimaryScreen, &QCheckBox::clicked, this,
            &PalettePreferences::onShowPaletteOnPrimaryScreen);
    connect(showPaletteInAllSpaces, &QCheckBox::clicked, this,
            &PalettePreferences::onShowPaletteInAllSpaces);
    connect(usePaletteHotKey, &QCheckBox::clicked, this, &PalettePreferences::onUsePaletteHotKey);
    connect(paletteHotKey, &VLKeyCombinationTextField::keyCombinationChanged, this,
            &PalettePreferences::controlTextDidChange);
}

// Loads the stored values group by group, each followed by the helper that enables its dependents,
// since the helpers read the widgets. The observers come last, when the controls they update are
// filled. gPreferences must exist before the pane is created.
void PalettePreferences::awakeFromNib() {
    HRLPreferences& prefs = *gPreferences;
    setChecked(*hidePaletteControls, prefs.boolForKey(key::HidePaletteControls));
    // The title of the third level depends on which window level the preferences report for the
    // desktop. The row, and with it the stored value 2, stays the same.
    paletteLevel->setItemText(
        2, localized(prefs.desktopWindowLevel() == HRLPreferences::kDesktopWindowLevel
                         ? "Desktop"
                         : "DesktopIcons2"));
    setCurrentIndex(*paletteLevel, int(prefs.integerForKey(key::PaletteLevel)));
    setChecked(*paletteDarkBackground, prefs.boolForKey(key::PaletteDarkBackground));

    _fillFontMenu();

    // Filling an empty combo box makes its first entry current, which would put 9 into the field.
    // The stored size is therefore written after the list is complete.
    for (int size : paletteFontSizes())
        paletteFontSize->addItem(QString::number(size));
    // setValidator does not take ownership, so the pane holds the formatter in a member for as
    // long as the field uses it.
    m_fontSizeFormatter = std::make_unique<FontSizeFormatter>(2);
    paletteFontSize->setValidator(m_fontSizeFormatter.get());
    paletteFontSize->setEditText(QString::number(prefs.integerForKey(key::PaletteFontSize)));
    paletteFontSize->lineEdit()->selectAll();

    paletteOpacity->setDoubleValue(prefs.doubleForKey(key::PaletteOpacity));
    setChecked(*opaquePaletteText, prefs.boolForKey(key::OpaquePaletteText));
    updateOpacityControls();

    setCurrentIndex(*paletteStyle, int(prefs.integerForKey(key::PaletteStyle)));
    paletteDialScale->setDoubleValue(prefs.doubleForKey(key::PaletteDialScale));
    setChecked(*displayClocksVertically, prefs.boolForKey(key::VerticalPalette));
    _updateStyleControls();

    setChecked(*rotateClocksInPalette, prefs.boolForKey(key::RotateClocksInPalette));
    paletteDelay->setDoubleValue(prefs.doubleForKey(key::PaletteDelay));
    setCurrentIndex(*paletteEffect, effectIndexForValue(prefs.integerForKey(key::PaletteEffect)));
    _updateRotationControls();

    setChecked(*showPaletteAtStartup, prefs.boolForKey(key::AlwaysShowPaletteAtStartup));
    setChecked(*showPaletteOnPrimaryScreen,
               prefs.boolForKey(key::AlwaysShowPaletteOnPrimaryScreen));
    setChecked(*showPaletteInAllSpaces, prefs.boolForKey(key::ShowPaletteInAllSpaces));

    // The validator is set up before it is asked for the combination to show in the field.
    keyCombinationValidator = std::make_unique<VLKeyCombinationValidator>(paletteHotKey, &prefs);
    keyCombinationValidator->initializePaletteShortcut();
    setChecked(*usePaletteHotKey, prefs.boolForKey(key::UsePaletteShortcut));
    paletteHotKey->setKeyCombination(keyCombinationValidator->keyCombinationForPaletteShortcut());
    // The field is open for editing only while the hot key is in use; onUsePaletteHotKey keeps to
    // the same rule.
    paletteHotKey->setEnabled(usePaletteHotKey->isChecked());

    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString(msg::PaletteFontsChanged), QString(msg::Object),
                       [this](const Notification&) { onAvailableFontsChanged(); });
    // The notification carries only the name of the changed preference. The value is read from the
    // store in onPalettePreferencesChanged.
    center.addObserver(this, QString(msg::PalettePreferencesChangedFromPalette),
                       QString(msg::Object), [this](const Notification& n) {
                           onPalettePreferencesChanged(
                               n.userInfo.value(msg::PreferenceKey).string());
                       });
}

// Rebuilds the whole list, at start-up and again when the available fonts change, and then selects
// the stored font anew because clear drops the selection. The blocker keeps the combo box silent
// during these steps.
void PalettePreferences::_fillFontMenu() {
    const QSignalBlocker blocker(paletteFont);
    QStringList families = gPreferences->availableFontFamilies();
    // finderCompare works as a three-way comparison, so a result below zero means that a comes
    // before b.
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return finderCompare(a, b) < 0; });
    paletteFont->clear();
    // Families whose names begin with a dot stay out of the list. These entries carry no item
    // data: their text is the value to store.
    for (const QString& family : families)
        if (!family.startsWith(u'.'))
            paletteFont->addItem(family);
    // Both insertions go to row 0, so the system font ends up above the separator. Its text is a
    // localized title, and the real family name travels as item data. An empty family list gets no
    // separator.
    if (VLOperatingSystem::is10_9orLater()) {
        if (paletteFont->count() > 0)
            paletteFont->insertSeparator(0);
        paletteFont->insertItem(0, localized("SystemFont"), gPreferences->systemFontFamily());
    }
    selectStoredFont();
}

// Looks for the stored name among the texts first and then in the item data, where only the system
// font entry has one. If the system family is also listed by its own name, the named entry wins.
// If neither search succeeds, the index is -1.
void PalettePreferences::selectStoredFont() {
    const QString stored = gPreferences->stringForKey(key::PaletteFont);
    int index = paletteFont->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = paletteFont->findData(stored);
    setCurrentIndex(*paletteFont, index);
}

void PalettePreferences::updatePaletteHotKey() {
    keyCombinationValidator->updatePaletteShortcut();
}

// The two flags tell listeners what changed: font and size changes pass true, false, and a new
// dial scale passes false, true. onCondenseClocks passes false for both, as neither of them
// changed.
void PalettePreferences::postDisplayChanged(bool fontChanged, bool dialScaleChanged) {
    postPreferencesMessage(msg::PaletteDisplayChanged,
                           Dict{{msg::PaletteFontChangedKey, fontChanged},
                                {msg::PaletteDialScaleChangedKey, dialScaleChanged}});
}

void PalettePreferences::onHidePaletteControls() {
    gPreferences->setBool(key::HidePaletteControls, hidePaletteControls->isChecked());
    postPreferencesMessage(msg::PaletteControlsChanged);
}

// activated also comes when the current item is picked again; the comparison keeps that from
// posting a message without a change.
void PalettePreferences::onPaletteLevel() {
    const qint64 level = paletteLevel->currentIndex();
    if (level == gPreferences->integerForKey(key::PaletteLevel))
        return;
    gPreferences->setInteger(key::PaletteLevel, level);
    postPreferencesMessage(msg::PaletteLevelChanged);
}

void PalettePreferences::onPaletteDarkBackground() {
    gPreferences->setBool(key::PaletteDarkBackground, paletteDarkBackground->isChecked());
    postPreferencesMessage(msg::PaletteBackgroundChanged);
}

void PalettePreferences::onPaletteFont() {
    const int index = paletteFont->currentIndex();
    if (index < 0)
        return;
    // Valid item data marks the system font entry, whose visible title is not a family name. For
    // the other entries the data is invalid and the text is used.
    const QVariant represented = paletteFont->itemData(index);
    const QString value =
        represented.isValid() ? represented.toString() : paletteFont->itemText(index);
    if (value == gPreferences->stringForKey(key::PaletteFont))
        return;
    // The desktop's own font may be missing from the families; any other unknown name is not
    // a font the palette could draw with.
    if (!gPreferences->availableFontFamilies().contains(value) &&
        value != gPreferences->systemFontFamily())
        return;
    gPreferences->setString(key::PaletteFont, value);
    postDisplayChanged(true, false);
}

// Turns the field's text into a size that can be stored. Text that is not a number converts to 0
// and is treated like a size that is too small.
void PalettePreferences::onPaletteFontSize() {
    const QString text = paletteFontSize->currentText();
    qint64 size = text.toLongLong();
    // True for 7 and below. Typing 5 beeps and gives 8; an empty field brings back the stored size
    // without a beep, and the comparison further down then ends the call.
    if (size <= kSmallestFontSize - 1) {
        if (!text.isEmpty()) {
            alertPresenter().beep();
            size = kSmallestFontSize;
        } else {
            size = gPreferences->integerForKey(key::PaletteFontSize);
        }
        // The corrected number is written back so that the field shows what is stored. The blocker
        // silences the combo box's own signals meanwhile.
        const QSignalBlocker blocker(paletteFontSize);
        paletteFontSize->setEditText(QString::number(size));
    }
    // Checked after the correction: typing 5 while 8 is stored beeps and resets the text, but
    // stores and posts nothing.
    if (size == gPreferences->integerForKey(key::PaletteFontSize))
        return;
    gPreferences->setInteger(key::PaletteFontSize, size);
    postDisplayChanged(true, false);
}

void PalettePreferences::onPaletteDialScale() {
    const double scale = paletteDialScale->doubleValue();
    // An exact comparison is enough, since it only has to catch a slider action that left the
    // stored value as it was.
    if (scale == gPreferences->doubleForKey(key::PaletteDialScale))
        return;
    gPreferences->setDouble(key::PaletteDialScale, scale);
    postDisplayChanged(false, true);
}

// Reads the slider and not the preference, so callers must set the slider first.
void PalettePreferences::updateOpacityControls() {
    const double opacity = paletteOpacity->doubleValue();
    percent->setText(percentText(opacity));
    // Compares the rounded percentage, so the box agrees with the number shown: 0.996 reads 100%
    // and disables it, while 0.994 reads 99% and leaves it enabled.
    opaquePaletteText->setEnabled(std::lround(opacity * 100) < 100);
}

void PalettePreferences::onPaletteOpacity() {
    const double opacity = paletteOpacity->doubleValue();
    if (opacity == gPreferences->doubleForKey(key::PaletteOpacity))
        return;
    gPreferences->setDouble(key::PaletteOpacity, opacity);
    updateOpacityControls();
    postPreferencesMessage(msg::PaletteOpacityChanged);
}

void PalettePreferences::onOpaquePaletteText() {
    gPreferences->setBool(key::OpaquePaletteText, opaquePaletteText->isChecked());
    postPreferencesMessage(msg::PaletteTextOpacityChanged);
}

// The dial size belongs to the analog style and condensing to the digital one, so one group is
// enabled while the other is not. The style is taken from the pop-up, which lets onPaletteStyle
// call this before storing.
void PalettePreferences::_updateStyleControls() {
    const bool analog = paletteStyle->currentIndex() == kAnalogStyle;
    setCaptionsEnabled({dialSize, small, medium, large}, analog);
    paletteDialScale->setEnabled(analog);
    condenseClocks->setEnabled(!analog);
    // In analog style the box is shown unchecked, but the stored value is not touched. Switching
    // back to digital brings the user's earlier choice back.
    setChecked(*condenseClocks, !analog && gPreferences->boolForKey(key::CondenseClocks));
}

void PalettePreferences::onPaletteStyle() {
    const qint64 style = paletteStyle->currentIndex();
    if (style == gPreferences->integerForKey(key::PaletteStyle))
        return;
    _updateStyleControls();
    gPreferences->setInteger(key::PaletteStyle, style);
    postPreferencesMessage(msg::PaletteStyleChanged);
}

void PalettePreferences::onDisplayClocksVertically() {
    gPreferences->setBool(key::VerticalPalette, displayClocksVertically->isChecked());
    postPreferencesMessage(msg::PaletteOrientationChanged);
}

void PalettePreferences::onCondenseClocks() {
    gPreferences->setBool(key::CondenseClocks, condenseClocks->isChecked());
    postDisplayChanged(false, false);
}

// The delay and the effect matter only during rotation, so they and their captions follow the box.
void PalettePreferences::_updateRotationControls() {
    const bool on = rotateClocksInPalette->isChecked();
    paletteDelay->setEnabled(on);
    paletteEffect->setEnabled(on);
    setCaptionsEnabled({m_delayCaption, sec1, sec5, sec10, sec15, effect}, on);
}

// The range of displayed clocks is written before the message goes out, so a listener that reacts
// to the stop finds the final range in the preferences.
void PalettePreferences::onRotateClocksInPalette() {
    _updateRotationControls();
    // The box's state, so that box and setting cannot disagree.
    const bool on = rotateClocksInPalette->isChecked();
    gPreferences->setBool(key::RotateClocksInPalette, on);
    // When rotation ends, the displayed range is set to run from the first to the last visible
    // clock. Starting rotation leaves the stored range alone, and without a clocks list it is also
    // left as it is.
    if (!on && gClocksList) {
        gPreferences->setInteger(key::FirstDisplayedClock, gClocksList->firstVisibleClock());
        gPreferences->setInteger(key::LastDisplayedClock, gClocksList->lastVisibleClock());
    }
    postPreferencesMessage(msg::PaletteRotationStartedOrStopped);
}

void PalettePreferences::onPaletteDelay() {
    const double delay = paletteDelay->doubleValue();
    if (delay == gPreferences->doubleForKey(key::PaletteDelay))
        return;
    gPreferences->setDouble(key::PaletteDelay, delay);
    postPreferencesMessage(msg::PaletteDelayChanged);
}

void PalettePreferences::onPaletteEffect() {
    // The stored effect is a value of its own and not the pop-up row. It is converted here, and
    // effectIndexForValue converts it back when loading.
    const qint64 value = effectValueForIndex(paletteEffect->currentIndex());
    if (value == gPreferences->integerForKey(key::PaletteEffect))
        return;
    gPreferences->setInteger(key::PaletteEffect, value);
    postPreferencesMessage(msg::PaletteEffectChanged);
}

// Only stores the choice. No message is posted, so nothing is announced to a running palette.
void PalettePreferences::onShowPaletteAtStartup() {
    gPreferences->setBool(key::AlwaysShowPaletteAtStartup, showPaletteAtStartup->isChecked());
}

// Only switching on is announced. Switching off stores the flag and posts nothing.
void PalettePreferences::onShowPaletteOnPrimaryScreen() {
    const bool on = showPaletteOnPrimaryScreen->isChecked();
    gPreferences->setBool(key::AlwaysShowPaletteOnPrimaryScreen, on);
    if (on)
        postPreferencesMessage(msg::ShowPaletteOnPrimaryScreenChanged);
}

void PalettePreferences::onShowPaletteInAllSpaces() {
    gPreferences->setBool(key::ShowPaletteInAllSpaces, showPaletteInAllSpaces->isChecked());
    postPreferencesMessage(msg::ShowPaletteInAllSpacesChanged);
}

// The shortcut is updated before the shell is asked to register it. The field is disabled before
// unregistering, so that if this ends an edit in progress, the registration made by
// keyCombinationWillEndEditing is undone again.
void PalettePreferences::onUsePaletteHotKey() {
    const bool on = usePaletteHotKey->isChecked();
    keyCombinationValidator->updatePaletteShortcut();
    paletteHotKey->setEnabled(on);
    if (on)
        m_shell.registerShowHidePaletteHotKey();
    else
        m_shell.unregisterShowHidePaletteHotKey();
    gPreferences->setBool(key::UsePaletteShortcut, on);
}

// Stores the combination as three integers under the palette's shortcut key. An empty field gives
// a default-constructed VLKeyCombination, so the record is still written with its three entries.
void PalettePreferences::controlTextDidChange() {
    const VLKeyCombination c = paletteHotKey->keyCombination().value_or(VLKeyCombination{});
    gPreferences->setDict(key::PaletteShortcut,
                          Dict{{field::Character, qint64(c.keyCode)},
                               {field::Modifiers, qint64(c.modifiers)},
                               {field::VirtualKeyCode, qint64(c.virtualKeyCode)}});
}

// Suspends the hot key during editing; otherwise pressing the present combination in the field
// could trigger the palette as well.
void PalettePreferences::keyCombinationWillBeginEditing(VLKeyCombinationTextField&) {
    m_shell.unregisterShowHidePaletteHotKey();
}

// Counterpart of keyCombinationWillBeginEditing. It can register without asking the box, because
// the field is enabled only while the box is on.
void PalettePreferences::keyCombinationWillEndEditing(VLKeyCombinationTextField&) {
    m_shell.registerShowHidePaletteHotKey();
}

// An empty combination is refused with a beep and leaves error unset, so the caller must not count
// on a text after a refusal. Other combinations are judged by the validator, which is handed the
// error pointer.
bool PalettePreferences::validateKeyCombination(VLKeyCombinationTextField&,
                                                const std::optional<VLKeyCombination>& combination,
                                                QString* error) {
    if (!combination) {
        alertPresenter().beep();
        return false;
    }
    return keyCombinationValidator->validateKeyCombination(combination, error);
}

// Refilling also selects the stored font again. The preference itself stays as it is, even if its
// family is no longer in the list.
void PalettePreferences::onAvailableFontsChanged() {
    _fillFontMenu();
}

// Brings one control up to date after a change made in the palette itself. It only reads the
// preferences and posts nothing, so the change is not sent back to the palette. A name that
// matches none of the cases has no effect.
void PalettePreferences::onPalettePreferencesChanged(const QString& preference) {
    HRLPreferences& prefs = *gPreferences;
    // The palette's menu only flips these flags: the box takes what is stored now.
    const std::pair<QLatin1String, QCheckBox*> flags[] = {
        {key::HidePaletteControls, hidePaletteControls},
        {key::PaletteDarkBackground, paletteDarkBackground},
        {key::OpaquePaletteText, opaquePaletteText},
        {key::VerticalPalette, displayClocksVertically},
        {key::CondenseClocks, condenseClocks},
        {key::RotateClocksInPalette, rotateClocksInPalette},
        {key::AlwaysShowPaletteOnPrimaryScreen, showPaletteOnPrimaryScreen},
    };
    for (const auto& [flagKey, box] : flags) {
        if (preference != flagKey)
            continue;
        setChecked(*box, prefs.boolForKey(flagKey));
        // The delay and effect controls depend on this box, and setChecked does not run the click
        // handler that would switch them.
        if (box == rotateClocksInPalette)
            _updateRotationControls();
        return;
    }
    if (preference == key::PaletteLevel) {
        setCurrentIndex(*paletteLevel, int(prefs.integerForKey(key::PaletteLevel)));
    } else if (preference == key::PaletteFont) {
        selectStoredFont();
    } else if (preference == key::PaletteFontSize) {
        // Puts the stored size into the field as text, because it may be a typed size that has no
        // row in the list. The combo box's own signals are held back meanwhile.
        const QSignalBlocker blocker(paletteFontSize);
        paletteFontSize->setEditText(QString::number(prefs.integerForKey(key::PaletteFontSize)));
    } else if (preference == key::PaletteDialScale) {
        paletteDialScale->setDoubleValue(prefs.doubleForKey(key::PaletteDialScale));
    } else if (preference == key::PaletteDelay) {
        paletteDelay->setDoubleValue(prefs.doubleForKey(key::PaletteDelay));
    } else if (preference == key::PaletteOpacity) {
        // The slider is set first, since updateOpacityControls takes both the percentage and the
        // state of the text box from it.
        paletteOpacity->setDoubleValue(prefs.doubleForKey(key::PaletteOpacity));
        updateOpacityControls();
    } else if (preference == key::PaletteStyle) {
        // The row has to be selected before _updateStyleControls, which decides between analog and
        // digital by the current row.
        setCurrentIndex(*paletteStyle, int(prefs.integerForKey(key::PaletteStyle)));
        _updateStyleControls();
    } else if (preference == key::PaletteEffect) {
        setCurrentIndex(*paletteEffect,
                        effectIndexForValue(prefs.integerForKey(key::PaletteEffect)));
    }
}

} // namespace hrl
