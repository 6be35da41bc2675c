/*
 * Declares the pane that edits the floating palette's settings. Its widgets are public pointers,
 * and the handlers for them take no arguments, so a handler has to look up the state it needs
 * through those pointers. The pane is also the delegate of its shortcut field, while the window's
 * controller calls in from outside to refresh that field when the pane is shown.
 */
#pragma once

#include "PaneControls.h"

#include "controls/shortcuts/VLKeyCombinationTextField.h"
#include "controls/shortcuts/VLKeyCombinationValidator.h"
#include "controls/windows/WindowViewController.h"

#include <QComboBox>
#include <memory>

namespace hrl {

class FontSizeFormatter;
class PreferencesShell;

// The Palette pane: every setting of the floating palette, each stored at once and announced
// to the palette; it also follows the changes made from the palette's own menu.
class PalettePreferences final : public WindowViewController, public KeyCombinationControlDelegate {
    Q_OBJECT
public:
    explicit PalettePreferences(PreferencesShell& shell);
    // Defined out of line because `m_fontSizeFormatter` is a unique_ptr to a class that is only
    // forward-declared here. Deleting it needs the complete type, so an inline or
    // defaulted-in-place destructor would not compile for users of this header.
    ~PalettePreferences() override;

    // Refreshes the shortcut field's key names after a keyboard-layout change.
    void updatePaletteHotKey();

    // These handlers are ordinary member functions, not declared as slots, so connect them by
    // member pointer; a string-based SLOT() connection would not find them.
    void onHidePaletteControls();
    void onPaletteLevel();
    void onPaletteDarkBackground();
    void onPaletteFont();
    void onPaletteFontSize();
    void onPaletteDialScale();
    void onPaletteOpacity();
    void onOpaquePaletteText();
    void onPaletteStyle();
    void onDisplayClocksVertically();
    void onCondenseClocks();
    void onRotateClocksInPalette();
    void onPaletteDelay();
    void onPaletteEffect();
    void onShowPaletteAtStartup();
    void onShowPaletteOnPrimaryScreen();
    void onShowPaletteInAllSpaces();
    void onUsePaletteHotKey();
    // The shortcut field took a new combination.
    void controlTextDidChange();
    void onAvailableFontsChanged();
    // Carries only the name of the changed preference, not its new value.
    void onPalettePreferencesChanged(const QString& preference);

    // KeyCombinationControlDelegate
    void keyCombinationWillBeginEditing(VLKeyCombinationTextField&) override;
    void keyCombinationWillEndEditing(VLKeyCombinationTextField&) override;
    // `combination` can be empty, so test it before reading it.
    bool validateKeyCombination(VLKeyCombinationTextField&,
                                const std::optional<VLKeyCombination>& combination,
                                QString* error) override;
    QWidget* nextFirstResponderForControl(VLKeyCombinationTextField&) override { return nullptr; }

    static const QList<int>& paletteFontSizes();

    // Outlets
    QCheckBox* hidePaletteControls;
    QComboBox* paletteLevel;
    QCheckBox* paletteDarkBackground;
    QComboBox* paletteFont;
    QComboBox* paletteFontSize;
    ScaledSlider* paletteOpacity;
    QLabel* percent;
    QCheckBox* opaquePaletteText;
    QComboBox* paletteStyle;
    QLabel* dialSize;
    ScaledSlider* paletteDialScale;
    QLabel *small, *medium, *large;
    QCheckBox* displayClocksVertically;
    QCheckBox* condenseClocks;
    QCheckBox* rotateClocksInPalette;
    ScaledSlider* paletteDelay;
    QLabel *sec1, *sec5, *sec10, *sec15;
    QLabel* effect;
    QComboBox* paletteEffect;
    QCheckBox* showPaletteAtStartup;
    QCheckBox* showPaletteOnPrimaryScreen;
    QCheckBox* showPaletteInAllSpaces;
    QCheckBox* usePaletteHotKey;
    VLKeyCombinationTextField* paletteHotKey;
    std::unique_ptr<VLKeyCombinationValidator> keyCombinationValidator;

private:
    void buildView();
    void awakeFromNib();
    void _fillFontMenu();
    void selectStoredFont();
    void updateOpacityControls();
    void _updateStyleControls();
    void _updateRotationControls();
    void postDisplayChanged(bool fontChanged, bool dialScaleChanged);

    // Held by reference, so the shell must outlive the pane.
    PreferencesShell& m_shell;
    QLabel* m_delayCaption = nullptr;
    std::unique_ptr<FontSizeFormatter> m_fontSizeFormatter;
};

} // namespace hrl
