#pragma once

#include "PaneControls.h"

#include "controls/windows/WindowViewController.h"

namespace hrl {

class PreferencesShell;

// The Advanced pane: opening at login, hiding the Dock icon (the program's taskbar entries)
// and whether right-to-left date and time formats are used. It stays locked while the
// login item is being synchronised at start-up.
class AdvancedPreferences final : public WindowViewController {
    Q_OBJECT
public:
    explicit AdvancedPreferences(PreferencesShell& shell);
    ~AdvancedPreferences() override;

    void updatePane() override;

    void onOpenAutomatically();
    void onHideDockIcon();
    void onUseRTLDateAndTimeFormats();
    void onSyncCompleted();

    QCheckBox* openAutomatically;
    QCheckBox* hideDockIcon;
    QCheckBox* useRTLDateAndTimeFormats;
    QLabel* useRTLDateAndTimeFormatsMessage;

private:
    void buildView();
    void awakeFromNib();
    QWidget* sheetWindow() const;
    void _hideDockIconAlertDidDismiss(int answer);
    void showFailure(const char* titleWhenVisible, const char* titleWhenHidden,
                     const char* message);
    void setLocked(bool locked);

    PreferencesShell& m_shell;
};

} // namespace hrl
