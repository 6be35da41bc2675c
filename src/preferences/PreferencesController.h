#pragma once

#include "ColorWellPane.h"
#include "PreferencesWindow.h"

#include "controls/windows/MultipleViewController.h"

#include <array>
#include <memory>

namespace hrl {

class PalettePreferences;
class PreferencesShell;

// The Preferences window: ten panes switched from its toolbar. The "Dock" item is left out
// of the toolbar while the Dock icon is hidden; the pane itself stays reachable.
class PreferencesController final : public MultipleViewController,
                                    public MultipleViewControllerDelegate,
                                    public VLToolbarDelegate,
                                    public PreferencesWindow {
    Q_OBJECT
public:
    static constexpr QLatin1String kToolbarIdentifier{"Horalith Preferences Toolbar"};
    static constexpr int kPaneCount = 10;
    // The pane identifiers, in toolbar order.
    static const std::array<QLatin1String, kPaneCount>& paneIdentifiers();

    // The pane controllers in toolbar order.
    using Panes = std::array<std::unique_ptr<WindowViewController>, kPaneCount>;
    // The panes of the window layout; those not built yet are empty.
    static Panes defaultPanes(PreferencesShell& shell);

    explicit PreferencesController(PreferencesShell& shell);
    PreferencesController(PreferencesShell& shell, Panes panes);
    ~PreferencesController() override;

    // PreferencesWindow
    void switchToPane(const QString& identifier) override;
    void orderFront() override;
    void resetToolbar() override;

    // The toolbar's ten actions: they switch to their pane.
    void onPaneButton(const QString& identifier);

    bool windowIsClosed() const { return _windowIsClosed; }
    WindowViewController* pane(const QString& identifier) const;

    // MultipleViewControllerDelegate
    QStringList multipleViewControllerIdentifiers(MultipleViewController&) override;
    WindowViewController* multipleViewItemForItemIdentifier(MultipleViewController&,
                                                            const QString& identifier) override;
    // VLToolbarDelegate
    std::unique_ptr<VLToolbarItem> toolbarItemForItemIdentifier(VLToolbar&,
                                                                const QString& identifier,
                                                                bool willBeInserted) override;
    QStringList toolbarDefaultItemIdentifiers(VLToolbar&) override;
    QStringList toolbarAllowedItemIdentifiers(VLToolbar& toolbar) override {
        return toolbarDefaultItemIdentifiers(toolbar);
    }
    QStringList toolbarSelectableItemIdentifiers(VLToolbar& toolbar) override {
        return toolbarDefaultItemIdentifiers(toolbar);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void setupToolbar(bool visible);
    PalettePreferences* palettePreferences() const;
    void deactivateLabelsWell() const;

    PreferencesShell& m_shell;
    Panes m_panes;
    std::unique_ptr<QMainWindow> m_ownedWindow;
    bool _windowIsClosed = true;
};

} // namespace hrl
