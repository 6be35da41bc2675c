#pragma once

#include "platform/plist/Value.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace hrl {

class NetworkTransfer;
class UpdateWindow;
class VLSoftwareUpdater;

// The result window: what the last check found (from the updater's stored result), the
// release notes of the offered version, a box to skip that version and the buttons of the
// user's choices. Closing it hands the choice (1 until a button set one) to the delegate.
class VLUpdateResultController : public QObject {
    Q_OBJECT
public:
    VLUpdateResultController(VLSoftwareUpdater& updater, const Dict& URLs);
    ~VLUpdateResultController() override;

    void setDelegate(std::function<void(int choice)> delegate) { m_delegate = std::move(delegate); }
    UpdateWindow* checkForUpdatesWindow() const;

    // The controls, for those who look at the window.
    QLabel* messageText() const { return m_messageText; }
    QLabel* informativeText() const { return m_informativeText; }
    QTextBrowser* releaseNotes() const { return m_releaseNotes; }
    QCheckBox* skipVersion() const { return m_skipVersion; }
    QStackedWidget* buttonsView() const { return m_buttonsView; }
    QMenu* updateMenu() const { return m_updateMenu; }
    // The button of that choice on the shown page; nullptr when there is none.
    QPushButton* buttonWithTag(int tag) const;
    int choice() const { return m_choice; }

    void onButton(int tag);
    void onSkipVersion(bool on);
    // Opens a clicked link of the release notes in the browser; the notes stay.
    void releaseNotesLinkClicked(const QUrl& url);

private:
    void awakeFromNib();
    void windowDidLoad();
    void _hideButtonWithTag(int tag);
    int _setInformativeText(const QString& text);
    void windowWillClose();

    VLSoftwareUpdater& m_updater;
    Dict m_URLs;
    int m_choice = 1;
    std::function<void(int)> m_delegate;
    std::unique_ptr<UpdateWindow> m_window;
    QLabel* m_icon = nullptr;
    QLabel* m_messageText = nullptr;
    QLabel* m_informativeText = nullptr;
    QLabel* m_releaseNotesTitle = nullptr;
    QTextBrowser* m_releaseNotes = nullptr;
    QCheckBox* m_skipVersion = nullptr;
    QStackedWidget* m_buttonsView = nullptr;
    QPushButton* m_updateButton = nullptr;
    QMenu* m_updateMenu = nullptr;
    QPointer<NetworkTransfer> m_notesReply;
};

} // namespace hrl
