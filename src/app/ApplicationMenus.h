#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace hrl {

class AppController;

// The application's menus (the application menu, Edit, the panes, Window and Help) and
// their commands. The menus go into the main window's menu bar; their key combinations are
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
    void buildApplicationMenu();
    void buildEditMenu();
    void buildPaneMenu();
    void buildWindowMenu();
    void buildHelpMenu();

    AppController& m_app;
    std::unique_ptr<QMenu> m_application;
    std::unique_ptr<QMenu> m_edit;
    std::unique_ptr<QMenu> m_panes;
    std::unique_ptr<QMenu> m_window;
    std::unique_ptr<QMenu> m_help;
    QAction* m_copy = nullptr;
    QList<QAction*> m_keyed; // the actions with key combinations
};

} // namespace hrl
