#pragma once

#include "PaneControls.h"

#include "controls/windows/WindowViewController.h"
#include "platform/plist/Date.h"

#include <QPushButton>
#include <optional>

namespace hrl {

class PreferencesShell;

// The Menus pane: what the palette's, the Dock icon's and the status item's clock menus
// show. It edits one options record at a time (the one "MenuOptions" names), shows the local
// line of the edited menu, and can copy the record onto the other two.
class MenusPreferences final : public WindowViewController {
    Q_OBJECT
public:
    explicit MenusPreferences(PreferencesShell& shell);
    ~MenusPreferences() override;

    // The first showing fixes the moment the sample shows.
    void updatePane() override;

    void onMenu();
    void onShowLocalWeekday();
    void onLocalWeekdayStyle();
    void onShowLocalDate();
    void onLocalDateStyle();
    void onShowLocalTime();
    void onShowLocalSeconds();
    void onShowLocalUTCOffset();
    void onShowClocks();
    void onClocksGroup();
    void onShowDSTTransitions();
    void onTransitionDateStyle();
    void onApplyToAll();
    void onDateTimePreferencesChanged();
    void onDockIconVisibilityChanged();

    QComboBox* menu;
    QCheckBox* showLocalWeekday;
    QComboBox* localWeekdayStyle;
    QCheckBox* showLocalDate;
    QComboBox* localDateStyle;
    QCheckBox* showLocalTime;
    QCheckBox* showLocalSeconds;
    QCheckBox* showLocalUTCOffset;
    QLabel* sample;
    QCheckBox* showClocks;
    QComboBox* clocksGroup;
    QCheckBox* showDSTTransitions;
    QComboBox* transitionDateStyle;
    QLabel *transitionLabel1, *transitionLabel2;
    QPushButton* applyToAll;

    const std::optional<Date>& sampleDate() const { return _sampleDate; }

private:
    void buildView();
    void awakeFromNib();
    QString editedKey() const;
    Dict editedRecord() const;
    // Stores the edited record with one key changed.
    void storeField(QLatin1String field, const Value& value);
    // Posts the menu-bar menu's change when the menu-bar record is edited.
    void notify() const;
    void _updateControls();
    void _updateSample();
    void _updateApplyToAll();
    void setDockItemHidden(bool hidden);
    void selectStoredMenu();
    // The show-local boxes notify only when the local line appears or goes as a whole.
    void onShowLocalPart(QCheckBox* box, QLatin1String field, QComboBox* dependent,
                         std::initializer_list<QCheckBox*> others);

    PreferencesShell& m_shell;
    std::optional<Date> _sampleDate;
};

} // namespace hrl
