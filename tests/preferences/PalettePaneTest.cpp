// The Palette pane: what each control stores and announces, the font menu and size field,
// the rotation and shortcut, and following the changes made from the palette's own menu.
#include "PreferencesFixture.h"
#include "QtPrinters.h"

#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "preferences/FontSizeFormatter.h"
#include "preferences/PalettePreferences.h"

#include <QLineEdit>
#include <QValidator>

namespace hrl {
namespace {

// Settings are written first, then make() builds a pane that reads them. The tests compare its
// widgets, the stored values and the notifications in posted.
class PalettePane : public test::PreferencesFixture {
protected:
    // Clears posted after construction, so that a test counts only the notifications caused by its
    // own steps. Calling it again, as the opacity cases do, destroys the previous pane and its
    // widgets.
    PalettePreferences& make() {
        pane = std::make_unique<PalettePreferences>(shell);
        posted.clear();
        return *pane;
    }
    // Sets the text from code and then runs the handler that ends an edit. setEditText() bypasses
    // the line edit's validator, so a value such as "5" reaches the handler itself.
    void typeFontSize(const QString& text) {
        pane->paletteFontSize->setEditText(text);
        pane->onPaletteFontSize();
    }
    std::unique_ptr<PalettePreferences> pane;
};

TEST_F(PalettePane, OpacityShowsAWholePercentageAndTheTextBoxOnlyBelowAHundred) {
    // The text box goes by the rounded percentage, not by the raw value: 0.994 gives 99.4, shown
    // as 99%, and leaves the box enabled, while 0.996 gives 99.6, shown as 100%, and disables it
    // although the palette is not quite opaque.
    struct Case {
        double opacity;
        const char* text;
        bool textBoxEnabled;
    } cases[] = {
        {0.2, "20%", true}, {0.994, "99%", true}, {0.996, "100%", false}, {1.0, "100%", false}};
    for (const Case& c : cases) {
        prefs.setDouble(key::PaletteOpacity, c.opacity);
        make();
        EXPECT_EQ(pane->percent->text(), c.text) << c.opacity;
        EXPECT_EQ(pane->opaquePaletteText->isEnabled(), c.textBoxEnabled) << c.opacity;
    }
    // Moved by the user: stored, shown and announced; the same value again changes nothing.
    pane->paletteOpacity->setValue(500);
    // The slider counts in thousandths, so 500 is 0.5. Setting it runs the handler, as the last
    // case left the opacity at 1.0 and this is a real change.
    EXPECT_DOUBLE_EQ(prefs.doubleForKey(key::PaletteOpacity), 0.5);
    EXPECT_EQ(pane->percent->text(), "50%");
    EXPECT_TRUE(pane->opaquePaletteText->isEnabled());
    pane->onPaletteOpacity();
    // Still a single notification after the extra call above, because the handler found the stored
    // value equal to the slider's.
    EXPECT_EQ(posted.names(), QStringList{QString(msg::PaletteOpacityChanged)});
}

TEST_F(PalettePane, FontSizeFieldTakesTwoDigitsAndAtLeastEight) {
    prefs.setInteger(key::PaletteFontSize, 12);
    make();
    EXPECT_EQ(pane->paletteFontSize->currentText(), "12");
    EXPECT_EQ(pane->paletteFontSize->count(), 18);

    typeFontSize("5");
    // 5 is below the minimum, so it is raised to 8 with one beep. The raised value is stored,
    // written back to the field and announced as a font change.
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_EQ(prefs.integerForKey(key::PaletteFontSize), 8);
    EXPECT_EQ(pane->paletteFontSize->currentText(), "8");
    ASSERT_EQ(posted.all.size(), 1);
    EXPECT_EQ(posted.all[0].name, msg::PaletteDisplayChanged);
    EXPECT_EQ(posted.all[0].userInfo.value(msg::PaletteFontChangedKey), Value(true));
    EXPECT_EQ(posted.all[0].userInfo.value(msg::PaletteDialScaleChangedKey), Value(false));

    // Emptied: the stored size comes back, silently.
    posted.clear();
    typeFontSize("");
    EXPECT_EQ(pane->paletteFontSize->currentText(), "8");
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_TRUE(posted.all.isEmpty());

    // Typing: a third digit and a letter are refused with a beep.
    QLineEdit& edit = *pane->paletteFontSize->lineEdit();
    // insert() goes through the validator, unlike setEditText(), so these steps test typing. The
    // beeps add up over the whole test: one from the size 5, then one for "123" and one for "12a".
    edit.clear();
    edit.insert("12");
    edit.insert("3");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(alerts.beeps, 2);
    edit.insert("a");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(alerts.beeps, 3);

    // A size from the list.
    pane->paletteFontSize->setCurrentIndex(pane->paletteFontSize->findText("24"));
    // The same handler serves a size picked from the list and one that was typed.
    pane->onPaletteFontSize();
    EXPECT_EQ(prefs.integerForKey(key::PaletteFontSize), 24);
}

// Needs no pane or settings, only an alerts recorder to count the beeps.
TEST(FontSizeFormatter, DigitsOnlyWithinTheLength) {
    test::RecordingAlerts alerts;
    FontSizeFormatter f(2);
    QVariant v;
    EXPECT_TRUE(f.getObjectValue(&v, "14"));
    EXPECT_EQ(v, QVariant(qint64(14)));
    // Empty text is accepted but gives an empty string instead of a number, so a caller can tell
    // an emptied field from a size.
    EXPECT_TRUE(f.getObjectValue(&v, ""));
    EXPECT_EQ(v, QVariant(QString()));
    // Refused in turn for a third character, a letter and a sign.
    EXPECT_FALSE(f.getObjectValue(&v, "140"));
    EXPECT_FALSE(f.getObjectValue(&v, "1a"));
    EXPECT_FALSE(f.getObjectValue(&v, "-1"));
    EXPECT_EQ(alerts.beeps, 0) << "refusing an object value is silent";
    EXPECT_TRUE(f.isPartialStringValid(""));
    // U+0661 is a digit in Unicode, the Arabic-Indic one, so a check with QChar::isDigit() would
    // let it through. Only 0 to 9 count here, and unlike getObjectValue() this check beeps when it
    // refuses.
    EXPECT_FALSE(f.isPartialStringValid(QString::fromUtf8("\u0661")));
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_EQ(FontSizeFormatter::stringForObjectValue(qint64(9)), "9");
    // Only a number has a text form; a string gives empty text even when it holds digits.
    EXPECT_EQ(FontSizeFormatter::stringForObjectValue(QString("9")), "");
    // Constructed without a length, the formatter sets no limit on the number of digits.
    FontSizeFormatter unlimited;
    EXPECT_TRUE(unlimited.isPartialStringValid("123456"));
}

TEST_F(PalettePane, EffectItemsMapToValuesAroundTheSeparator) {
    prefs.setInteger(key::PaletteEffect, 1);
    make();
    EXPECT_EQ(pane->paletteEffect->count(), 5);
    // Index 1 is the separator, so effect 0 sits at index 0 and every other effect one place after
    // its value: 1 is at index 2 and 3 at index 4.
    EXPECT_EQ(pane->paletteEffect->currentIndex(), 2);
    EXPECT_EQ(pane->paletteEffect->itemData(1, Qt::AccessibleDescriptionRole).toString(),
              "separator");
    // Ordered so that each choice differs from the one stored before it, starting from effect 1; a
    // repeated value would post nothing and fail the check in the loop.
    const std::pair<int, qint64> items[] = {{4, 3}, {3, 2}, {0, 0}, {2, 1}};
    for (auto [index, value] : items) {
        posted.clear();
        pane->paletteEffect->setCurrentIndex(index);
        pane->onPaletteEffect();
        EXPECT_EQ(prefs.integerForKey(key::PaletteEffect), value) << index;
        EXPECT_EQ(posted.names(), QStringList{QString(msg::PaletteEffectChanged)}) << index;
    }
    posted.clear();
    pane->onPaletteEffect(); // the same item again
    EXPECT_TRUE(posted.all.isEmpty());
}

TEST_F(PalettePane, RotationOffStoresTheDisplayedRangeBeforeAnnouncing) {
    // Clocks 1 and 2 are shown in the palette. The stored range 2 to 2 is that of a rotation
    // showing one clock at a time, and switching it off must widen the range to 1 to 2.
    makeClocks("0110", "0000", "0000");
    prefs.setBool(key::RotateClocksInPalette, true);
    prefs.setInteger(key::FirstDisplayedClock, 2);
    prefs.setInteger(key::LastDisplayedClock, 2);
    make();
    EXPECT_TRUE(pane->paletteDelay->isEnabled());
    // No real range is -9, so the comparison below also fails if the observer is never called.
    std::pair<qint64, qint64> seen{-9, -9};
    NotificationCenter::defaultCenter().addObserver(
        this, QString(msg::PaletteRotationStartedOrStopped), QString(msg::Object),
        [&](const Notification&) {
            // Reads the settings while the notification is being delivered, which is what proves
            // that the range was stored before it was posted.
            seen = {prefs.integerForKey(key::FirstDisplayedClock),
                    prefs.integerForKey(key::LastDisplayedClock)};
        });
    pane->rotateClocksInPalette->click();
    // The observer holds a reference to the local seen, so it has to be gone before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_FALSE(prefs.boolForKey(key::RotateClocksInPalette));
    EXPECT_EQ(seen, (std::pair<qint64, qint64>{1, 2}));
    EXPECT_FALSE(pane->paletteDelay->isEnabled());
    EXPECT_FALSE(pane->paletteEffect->isEnabled());
    EXPECT_FALSE(pane->sec10->isEnabled());

    // The box's state is stored, even when the setting had drifted from it.
    prefs.setBool(key::RotateClocksInPalette, true);
    // The box is off while the setting says on. The click turns the box on and true is stored;
    // code that inverted the setting instead would store false.
    pane->rotateClocksInPalette->click();
    EXPECT_TRUE(pane->rotateClocksInPalette->isChecked());
    EXPECT_TRUE(prefs.boolForKey(key::RotateClocksInPalette));
}

TEST_F(PalettePane, FontMenuListsTheFamiliesOfThePreferencesStoreAndTheSystemFont) {
    prefs.setFontSources(
        [] {
            return QStringList{"beta", "Alpha", ".Hidden", "Gamma 10", "Gamma 9"};
        },
        [] { return QStringLiteral("Desk Sans"); });
    prefs.setString(key::PaletteFont, "Gamma 10");
    make();
    QStringList titles;
    for (int i = 0; i < pane->paletteFont->count(); ++i)
        titles << pane->paletteFont->itemText(i);
    // The family with a leading dot is left out, case is ignored in sorting and numbers compare by
    // value, so "Gamma 9" comes before "Gamma 10". The empty title is the separator after the
    // system font.
    EXPECT_EQ(titles, (QStringList{"System Font", "", "Alpha", "beta", "Gamma 9", "Gamma 10"}));
    EXPECT_EQ(pane->paletteFont->currentText(), "Gamma 10");

    pane->paletteFont->setCurrentIndex(0);
    pane->onPaletteFont();
    // The family name of the system font is stored, not the title of its item.
    EXPECT_EQ(prefs.stringForKey(key::PaletteFont), "Desk Sans");
    ASSERT_EQ(posted.names(), QStringList{QString(msg::PaletteDisplayChanged)});
    EXPECT_EQ(posted.all[0].userInfo.value(msg::PaletteFontChangedKey), Value(true));

    // A family that is gone by the time it is chosen is not stored.
    posted.clear();
    // Added to the menu only, so the name is missing from the families when the handler looks for
    // it.
    pane->paletteFont->addItem("Removed Meanwhile");
    pane->paletteFont->setCurrentIndex(pane->paletteFont->count() - 1);
    pane->onPaletteFont();
    EXPECT_EQ(prefs.stringForKey(key::PaletteFont), "Desk Sans");
    EXPECT_TRUE(posted.all.isEmpty());

    // Fonts changed: the menu is built again and the stored font found by its family.
    prefs.setFontSources([] { return QStringList{"Alpha"}; },
                         [] { return QStringLiteral("Desk Sans"); });
    NotificationCenter::defaultCenter().post(QString(msg::PaletteFontsChanged),
                                             QString(msg::Object));
    // The system font, the separator and "Alpha". The stored "Desk Sans" is the system font's
    // family, so it selects item 0 although it is not listed by name.
    EXPECT_EQ(pane->paletteFont->count(), 3);
    EXPECT_EQ(pane->paletteFont->currentIndex(), 0);
}

TEST_F(PalettePane, ControlsStoreAndAnnounce) {
    make();
    struct Case {
        QCheckBox* box;
        QLatin1String key;
        QStringList posts;
    };
    // Built after make(), because the boxes belong to the current pane. An empty list of posts
    // means that the setting is stored without telling anyone.
    const Case cases[] = {
        {pane->hidePaletteControls,
         key::HidePaletteControls,
         {QString(msg::PaletteControlsChanged)}},
        {pane->paletteDarkBackground,
         key::PaletteDarkBackground,
         {QString(msg::PaletteBackgroundChanged)}},
        {pane->displayClocksVertically,
         key::VerticalPalette,
         {QString(msg::PaletteOrientationChanged)}},
        {pane->condenseClocks, key::CondenseClocks, {QString(msg::PaletteDisplayChanged)}},
        {pane->showPaletteAtStartup, key::AlwaysShowPaletteAtStartup, {}},
        {pane->showPaletteInAllSpaces,
         key::ShowPaletteInAllSpaces,
         {QString(msg::ShowPaletteInAllSpacesChanged)}},
        {pane->showPaletteOnPrimaryScreen,
         key::AlwaysShowPaletteOnPrimaryScreen,
         {QString(msg::ShowPaletteOnPrimaryScreenChanged)}},
    };
    for (const Case& c : cases) {
        // The old value is read rather than assumed, so a case works whichever way its setting
        // starts.
        const bool before = prefs.boolForKey(c.key);
        posted.clear();
        c.box->click();
        EXPECT_EQ(prefs.boolForKey(c.key), !before) << c.key.data();
        EXPECT_EQ(posted.names(), c.posts) << c.key.data();
    }
    // Condensing announces neither a font nor a dial change; the primary screen turned off
    // announces nothing.
    pane->condenseClocks->click();
    // posted still holds the notification from the loop's last case, so last() picks the one this
    // click caused.
    EXPECT_EQ(posted.all.last().userInfo.value(msg::PaletteFontChangedKey), Value(false));
    EXPECT_EQ(posted.all.last().userInfo.value(msg::PaletteDialScaleChangedKey), Value(false));
    posted.clear();
    // The loop switched this box on, with an announcement; this click switches it off.
    pane->showPaletteOnPrimaryScreen->click();
    EXPECT_FALSE(prefs.boolForKey(key::AlwaysShowPaletteOnPrimaryScreen));
    EXPECT_TRUE(posted.all.isEmpty());

    // Analog style: the dial size on, condensing off and shown off; digital again shows it.
    prefs.setBool(key::CondenseClocks, true);
    pane->paletteStyle->setCurrentIndex(1);
    pane->onPaletteStyle();
    EXPECT_EQ(prefs.integerForKey(key::PaletteStyle), 1);
    EXPECT_TRUE(pane->paletteDialScale->isEnabled());
    EXPECT_TRUE(pane->dialSize->isEnabled());
    EXPECT_FALSE(pane->condenseClocks->isEnabled());
    // Unchecked for show only: the setting written above stays true, which is why the box is
    // checked again once the style is back to digital. Storing the shown state here would lose the
    // user's choice.
    EXPECT_FALSE(pane->condenseClocks->isChecked());
    pane->paletteStyle->setCurrentIndex(0);
    pane->onPaletteStyle();
    EXPECT_TRUE(pane->condenseClocks->isEnabled());
    EXPECT_TRUE(pane->condenseClocks->isChecked());
    EXPECT_FALSE(pane->small->isEnabled());
}

TEST_F(PalettePane, ShortcutFieldTalksToTheHotKey) {
    make();
    EXPECT_FALSE(pane->paletteHotKey->isEnabled());
    pane->usePaletteHotKey->click();
    EXPECT_TRUE(prefs.boolForKey(key::UsePaletteShortcut));
    EXPECT_TRUE(pane->paletteHotKey->isEnabled());
    pane->usePaletteHotKey->click();
    EXPECT_FALSE(pane->paletteHotKey->isEnabled());
    // Switching the box on registers the hot key and switching it off unregisters it.
    EXPECT_EQ(shell.calls, (QStringList{"register hot key", "unregister hot key"}));

    shell.calls.clear();
    pane->keyCombinationWillBeginEditing(*pane->paletteHotKey);
    pane->keyCombinationWillEndEditing(*pane->paletteHotKey);
    // The other way round from the box: the hot key is released when editing begins and registered
    // again when it ends.
    EXPECT_EQ(shell.calls, (QStringList{"unregister hot key", "register hot key"}));
    // No combination at all is refused with a beep.
    EXPECT_FALSE(pane->validateKeyCombination(*pane->paletteHotKey, std::nullopt, nullptr));
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_TRUE(pane->validateKeyCombination(*pane->paletteHotKey, VLKeyCombination{0, 40, 0x900},
                                             nullptr));

    pane->paletteHotKey->setKeyCombination(VLKeyCombination{0, 40, 0x900});
    pane->controlTextDidChange();
    // The three numbers of the combination are stored as character 0, virtual key code 40 and
    // modifiers 0x900. Comparing whole dictionaries also catches a missing or an extra field.
    EXPECT_EQ(prefs.dictForKey(key::PaletteShortcut), (Dict{{field::Character, qint64(0)},
                                                            {field::Modifiers, qint64(0x900)},
                                                            {field::VirtualKeyCode, qint64(40)}}));
    EXPECT_TRUE(posted.all.isEmpty());
}

TEST_F(PalettePane, FollowsThePaletteMenuFromTheStoredValuesWithoutStoringOrPosting) {
    prefs.setFontSources(
        [] {
            return QStringList{"Alpha", "Beta"};
        },
        [] { return QStringLiteral("Desk Sans"); });
    makeClocks("1", "0", "0");
    make();
    // Posts what the palette's menu would, naming the changed preference. posted records every
    // notification, this one included, so a count of exactly 1 means that the pane posted nothing
    // in reply.
    auto fromPalette = [this](QLatin1String preference) {
        posted.clear();
        NotificationCenter::defaultCenter().post(QString(msg::PalettePreferencesChangedFromPalette),
                                                 QString(msg::Object),
                                                 Dict{{msg::PreferenceKey, QString(preference)}});
        EXPECT_EQ(posted.all.size(), 1) << preference.data();
    };
    const std::pair<QLatin1String, QCheckBox*> flags[] = {
        {key::HidePaletteControls, pane->hidePaletteControls},
        {key::PaletteDarkBackground, pane->paletteDarkBackground},
        {key::OpaquePaletteText, pane->opaquePaletteText},
        {key::VerticalPalette, pane->displayClocksVertically},
        {key::CondenseClocks, pane->condenseClocks},
        {key::RotateClocksInPalette, pane->rotateClocksInPalette},
        {key::AlwaysShowPaletteOnPrimaryScreen, pane->showPaletteOnPrimaryScreen},
    };
    // Runs before the style is set to analog further down, since the condense box is then shown
    // off whatever its setting.
    for (const auto& [flagKey, box] : flags) {
        // Set to the opposite of what the box shows, so that a pane which ignored the notification
        // would fail.
        prefs.setBool(flagKey, !box->isChecked());
        fromPalette(flagKey);
        EXPECT_EQ(box->isChecked(), prefs.boolForKey(flagKey)) << flagKey.data();
        // Told twice about one flip: the box still shows the setting.
        fromPalette(flagKey);
        EXPECT_EQ(box->isChecked(), prefs.boolForKey(flagKey)) << flagKey.data();
    }
    EXPECT_TRUE(pane->paletteDelay->isEnabled()) << "rotation controls follow the rotation box";

    prefs.setInteger(key::PaletteLevel, 2);
    fromPalette(key::PaletteLevel);
    EXPECT_EQ(pane->paletteLevel->currentIndex(), 2);
    prefs.setString(key::PaletteFont, "Beta");
    fromPalette(key::PaletteFont);
    EXPECT_EQ(pane->paletteFont->currentText(), "Beta");
    prefs.setString(key::PaletteFont, "Not Listed");
    fromPalette(key::PaletteFont);
    // A stored font that is not in the menu leaves nothing selected, instead of keeping "Beta" or
    // falling back to the system font.
    EXPECT_EQ(pane->paletteFont->currentIndex(), -1);
    prefs.setInteger(key::PaletteFontSize, 30);
    fromPalette(key::PaletteFontSize);
    EXPECT_EQ(pane->paletteFontSize->currentText(), "30");
    prefs.setDouble(key::PaletteDialScale, 0.7);
    fromPalette(key::PaletteDialScale);
    EXPECT_DOUBLE_EQ(pane->paletteDialScale->doubleValue(), 0.7);
    prefs.setDouble(key::PaletteDelay, 12);
    fromPalette(key::PaletteDelay);
    EXPECT_DOUBLE_EQ(pane->paletteDelay->doubleValue(), 12);
    prefs.setDouble(key::PaletteOpacity, 0.996);
    fromPalette(key::PaletteOpacity);
    EXPECT_EQ(pane->percent->text(), "100%");
    EXPECT_FALSE(pane->opaquePaletteText->isEnabled());
    prefs.setInteger(key::PaletteStyle, 1);
    fromPalette(key::PaletteStyle);
    EXPECT_EQ(pane->paletteStyle->currentIndex(), 1);
    EXPECT_TRUE(pane->paletteDialScale->isEnabled());
    prefs.setInteger(key::PaletteEffect, 3);
    fromPalette(key::PaletteEffect);
    EXPECT_EQ(pane->paletteEffect->currentIndex(), 4);
    // Compares the whole stored domain before and after, to show that a preference without a case
    // of its own here changes no setting.
    const Dict before = defaults.persistentDomain();
    fromPalette(QLatin1String("PaletteAnchor"));
    EXPECT_EQ(defaults.persistentDomain(), before);
}

} // namespace
} // namespace hrl
