#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QWidget;
class QMainWindow;
class QMenu;

namespace hrl {

class AppController;

// The application's menus in the order Linux programs use (File, Edit, View, Window, Help)
// and their commands. The menus go into the main window's menu bar; their key combinations are
// the application's own: every shown window of the program carries the actions, so they
// work wherever the program is active, also while the menu bar is hidden (the commands
// then refuse what a key combination asks).
class ApplicationMenus : public QObject {
    Q_OBJECT
public:
    explicit ApplicationMenus(AppController& app);
    ~ApplicationMenus() override;

    // Gives `window` a menu bar of these menus; without a taskbar icon the program shows none.
    void installMenuBar(QMainWindow& window, bool shown);

    // The View menu: the panes, the palette, weather, full screen and the settings panels.
    QMenu* paneMenu() const { return m_panes.get(); }
    QMenu* windowMenu() const { return m_window.get(); }
    QAction* copyMenuItem() const { return m_copy; }
    QList<QMenu*> menus() const;
    // The item of a menu whose command has that name ("toggleFullScreen:"), if any.
    static QAction* itemWithCommand(const QMenu& menu, const QString& command);
    // Takes that item out of the menu for good (its key combination goes with it).
    void removeItemWithCommand(QMenu& menu, const QString& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Command = std::function<void(const QAction* sender)>;
    QAction* add(QMenu& menu, const char* titleKey, const char* command, const QKeySequence& keys,
                 Command perform);
    void buildFileMenu();
    void buildEditMenu();
    void buildPaneMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    // Ctrl+W: the front window closes as its close box closes it.
    void closeFrontWindow();
    // Escape that reached a full-screen window unused takes it back to its normal size.
    static bool leaveFullScreen(QWidget& window, const QKeyEvent& event);

    AppController& m_app;
    std::unique_ptr<QMenu> m_file;
    std::unique_ptr<QMenu> m_edit;
    std::unique_ptr<QMenu> m_panes;
    std::unique_ptr<QMenu> m_window;
    std::unique_ptr<QMenu> m_help;
    QAction* m_copy = nullptr;
    QPointer<QAction> m_fullScreen; // gone on releases without full-screen windows
    QList<QAction*> m_keyed;        // the actions with key combinations
};

} // namespace hrl
