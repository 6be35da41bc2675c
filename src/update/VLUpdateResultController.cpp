/*
 * Turns the updater's stored check result into a window and the user's answer into a number. The
 * constructor builds the widgets, then awakeFromNib picks texts, button page, menu items and the
 * state of the skip box, and windowDidLoad starts loading the release notes. Buttons and menu
 * items carry their choice as a tag property and meet in onButton, which records it and closes the
 * window; the closing then reports the choice to the delegate. The skip box works apart from this
 * and writes to the updater at once.
 */
#include "VLUpdateResultController.h"

#include "UpdateLogging.h"
#include "UpdateWindow.h"
#include "VLSoftwareUpdater.h"
#include "WebAddress.h"

#include "controls/DefaultButton.h"
#include "platform/bundles/Bundle.h"
#include "platform/network/Network.h"
#include "platform/text/TextFormat.h"
#include "update/UpdateList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

constexpr int kWindowWidth = 580;
constexpr int kIconSize = 64;
// The window less the icon, the two outer margins and the gap beside the icon: 580 - 64 - 48 =
// 468.
constexpr int kTextWidth = kWindowWidth - kIconSize - 3 * 16;
// Lines reserved for the message while the window is first sized; _setInformativeText later
// returns how far the real text differs from this.
constexpr int kLayoutMessageLines = 3;
constexpr qint64 kMaximumNotesSize = 2 << 20;
// Name of the dynamic property that holds a choice. A widget without it reads as 0.
const char* const kTag = "tag";

// Release notes are shown as text: nothing they refer to is fetched.
class ReleaseNotesView final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QPushButton* addButton(QHBoxLayout* row, const char* key, int tag) {
    auto* b = new QPushButton(L(key));
    b->setProperty(kTag, tag);
    row->addWidget(b);
    return b;
}

} // namespace

// The order of the last steps matters: awakeFromNib changes widgets and sizes made above it, so it
// can run only once the window is complete.
VLUpdateResultController::VLUpdateResultController(VLSoftwareUpdater& updater, const Dict& URLs)
    : m_updater(updater), m_URLs(URLs) {
    m_window = std::make_unique<UpdateWindow>(L("SoftwareUpdate"));
    auto* outer = new QHBoxLayout(m_window.get());
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(16);
    m_icon = new QLabel;
    m_icon->setFixedSize(kIconSize, kIconSize);
    outer->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    m_messageText = new QLabel;
    QFont bold = m_messageText->font();
    bold.setBold(true);
    m_messageText->setFont(bold);
    m_messageText->setWordWrap(true);
    column->addWidget(m_messageText);
    m_informativeText = new QLabel;
    m_informativeText->setWordWrap(true);
    m_informativeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_informativeText->setFixedSize(kTextWidth, m_informativeText->fontMetrics().lineSpacing() *
                                                    kLayoutMessageLines);
    column->addWidget(m_informativeText);
    m_releaseNotesTitle = new QLabel(L("ReleaseNotes"));
    m_releaseNotesTitle->setFont(bold);
    column->addWidget(m_releaseNotesTitle);
    m_releaseNotes = new ReleaseNotesView;
    // A click on a link then just emits anchorClicked, and the view does not try to navigate by
    // itself.
    m_releaseNotes->setOpenLinks(false);
    m_releaseNotes->setMinimumHeight(120);
    connect(m_releaseNotes, &QTextBrowser::anchorClicked, this,
            &VLUpdateResultController::releaseNotesLinkClicked);
    column->addWidget(m_releaseNotes, 1);
    m_skipVersion = new QCheckBox(L("SkipVersionBox"));
    connect(m_skipVersion, &QCheckBox::clicked, this, &VLUpdateResultController::onSkipVersion);
    column->addWidget(m_skipVersion);

    m_buttonsView = new QStackedWidget;
    // Pages are numbered in the order of these calls, 0 to 3, and awakeFromNib selects them by
    // that number. Adding or moving a page shifts the numbers there too.
    const auto page = [this] {
        auto* w = new QWidget;
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        m_buttonsView->addWidget(w);
        return row;
    };
    QHBoxLayout* p0 = page();
    p0->addStretch();
    addButton(p0, "RemindMeLater", 2);
    m_updateButton = new QPushButton(L("ChooseAction"));
    m_updateMenu = new QMenu(m_updateButton);
    m_updateButton->setMenu(m_updateMenu);
    connect(m_updateMenu, &QMenu::triggered, this,
            [this](QAction* a) { onButton(a->property(kTag).toInt()); });
    p0->addWidget(m_updateButton);
    QHBoxLayout* p1 = page();
    addButton(p1, "SkipThisVersion", 7);
    p1->addStretch();
    addButton(p1, "RemindMeLater", 2);
    QPushButton* download = addButton(p1, "Download", 3);
    QHBoxLayout* p2 = page();
    p2->addStretch();
    addButton(p2, "RemindMeLater", 2);
    QPushButton* updateLocations = addButton(p2, "UpdateLocations", 6);
    QHBoxLayout* p3 = page();
    p3->addStretch();
    QPushButton* ok = addButton(p3, "OK", 1);
    // Finds the buttons of all four pages, hidden ones included. The menu button is left out
    // because it has no tag; its choices come from the menu's actions.
    for (QPushButton* b : m_buttonsView->findChildren<QPushButton*>())
        if (b != m_updateButton)
            connect(b, &QPushButton::clicked, this,
                    [this, b] { onButton(b->property(kTag).toInt()); });
    column->addWidget(m_buttonsView);
    for (QPushButton* b : {download, updateLocations, ok})
        makeDefaultButton(*m_window, *b);

    m_window->resize(kWindowWidth, m_window->sizeHint().height());
    connect(m_window.get(), &UpdateWindow::windowWillClose, this,
            &VLUpdateResultController::windowWillClose);
    awakeFromNib();
    windowDidLoad();
}

VLUpdateResultController::~VLUpdateResultController() {
    // The pointer clears itself when the transfer is deleted, so this reaches only one that still
    // exists.
    if (m_notesReply)
        m_notesReply->abort();
    // The window is destroyed after this body. Without the disconnect, a closing signal sent
    // meanwhile would call into a half-destroyed controller and its delegate.
    m_window->disconnect(this);
}

UpdateWindow* VLUpdateResultController::checkForUpdatesWindow() const {
    return m_window.get();
}

// Searches the shown page alone, because tags repeat: 2 is on pages 0, 1 and 2.
QPushButton* VLUpdateResultController::buttonWithTag(int tag) const {
    for (QPushButton* b : m_buttonsView->currentWidget()->findChildren<QPushButton*>())
        if (b != m_updateButton && b->property(kTag).toInt() == tag)
            return b;
    return nullptr;
}

// The switch only collects what to show, and the code after it applies that once for every result.
// For example, result 3 without ready locations gives page 2, no menu items and a ticked box, so
// the new version is stored as skipped before the user does anything.
void VLUpdateResultController::awakeFromNib() {
    m_icon->setPixmap(VLSoftwareUpdater::icon().pixmap(kIconSize, kIconSize));
    const bool ready = m_updater.locationsReadyToBeInstalled();
    const QString newV = m_updater.newVersion();
    const QString newLoc = m_updater.newLocationsVersion();
    const QString minSys = m_updater.minSystemVersion();
    QString title, message;
    int page = -1;
    enum class Skip { Off, On, Hidden } skip = Skip::Off;
    QList<std::pair<const char*, int>> items; // tag 0: a separator
    switch (m_updater.updateResult()) {
    case 2:
        title = L("CheckSucceeded2");
        message = formatText(L(ready ? "CheckSucceededMessage3" : "CheckSucceededMessage4"),
                             {newV, newLoc, newV});
        page = 0;
        if (ready) {
            items = {{"DownloadHoralith", 3},
                     {nullptr, 0},
                     {"InstallLocationsNow", 4},
                     {"InstallLocationsOnRelaunch", 5}};
        } else {
            items = {{"DownloadHoralith", 3}, {nullptr, 0}, {"UpdateLocations", 6}};
        }
        break;
    case 3:
        title = L("CheckSucceeded1");
        message = formatText(L(ready ? "CheckSucceededMessage5" : "CheckSucceededMessage6"),
                             {newV, newLoc, minSys});
        // Data that is ready needs the menu of page 0 to choose between installing now and on
        // relaunch; otherwise page 2 has its single update button.
        page = ready ? 0 : 2;
        if (ready)
            items = {{"InstallLocationsNow", 4}, {"InstallLocationsOnRelaunch", 5}};
        skip = Skip::On;
        break;
    case 4:
        title = L("CheckSucceeded1");
        message = formatText(L("CheckSucceededMessage8"), {newV});
        page = 1;
        skip = Skip::Hidden;
        break;
    case 5:
        title = L("CheckSucceeded4");
        message = formatText(L("CheckSucceededMessage9"), {newV, minSys});
        page = 3;
        skip = Skip::On;
        break;
    case 6:
        title = L("CheckSucceeded2");
        message = formatText(L("CheckSucceededMessage10"), {newV, newLoc, newV});
        page = 1;
        skip = Skip::Hidden;
        break;
    case 7:
        title = L("CheckSucceeded4");
        message = formatText(L("CheckSucceededMessage11"), {newV, newLoc, minSys});
        page = 3;
        skip = Skip::On;
        break;
    default:
        break;
    }
    if (page >= 0)
        m_buttonsView->setCurrentIndex(page);
    // Hiding a button of page 0 must act on the page shown, so it comes after the switch.
    if (page == 0 && ready && (m_updater.updateResult() == 2 || m_updater.updateResult() == 3))
        _hideButtonWithTag(2);
    for (const auto& [key, tag] : items) {
        if (!key) {
            m_updateMenu->addSeparator();
            continue;
        }
        m_updateMenu->addAction(L(key))->setProperty(kTag, tag);
    }

    m_messageText->setText(title);
    // A positive difference means the text needs less than the reserved height. With 48 pixels
    // reserved and 16 used, d is 32 and the window gets 32 lower; a longer text gives a negative d
    // and a taller window.
    const int d = _setInformativeText(message);
    if (d != 0) {
        const int height = m_window->height() - d;
        // The old minimum is lifted first, since it could stop the window from shrinking; the new
        // height then becomes the minimum.
        m_window->setMinimumHeight(0);
        m_window->resize(m_window->width(), height);
        m_window->setMinimumSize(m_window->width(), height);
    }
    if (skip != Skip::Hidden) {
        m_skipVersion->setChecked(skip == Skip::On);
        // setChecked does not emit clicked, so the updater has to be told here.
        onSkipVersion(skip == Skip::On);
    } else {
        const int boxHeight = m_skipVersion->sizeHint().height() + m_window->layout()->spacing();
        m_skipVersion->hide();
        // Without a box there is no skipped version: a value stored earlier is cleared, just as
        // unticking would do.
        m_updater.setSkipVersion(QString());
        const int height = m_window->height() - boxHeight;
        m_window->setMinimumHeight(0);
        m_window->resize(m_window->width(), height);
        m_window->setMinimumSize(m_window->width(), height);
    }
}

// Runs last and does not hold up the window: with no address, a refused one or a failed load, the
// notes stay empty. A plain http address passes webAddress but is refused here.
void VLUpdateResultController::windowDidLoad() {
    const QUrl url = webAddress(m_URLs.value(padkey::ReleaseNotesURL).string());
    if (url.isEmpty())
        return;
    if (url.scheme().toLower() != QLatin1String("https")) {
        qCWarning(lcUpdate) << "Release notes are shown only over https:" << url;
        return;
    }
    m_notesReply = Network::get(url);
    NetworkTransfer* reply = m_notesReply;
    // Counts bytes as they arrive, so the limit also holds when the server announces no length.
    // Exactly 2 MiB still passes.
    connect(reply, &NetworkTransfer::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaximumNotesSize)
            reply->abort();
    });
    connect(reply, &NetworkTransfer::finished, this, [this, reply] {
        // Deletion is deferred because the transfer is still emitting this signal and its data is
        // read below.
        reply->deleteLater();
        if (reply->error() != NetworkTransfer::Error::None) {
            qCInfo(lcUpdate) << "Release notes not loaded:" << reply->errorString();
            return;
        }
        m_releaseNotes->setHtml(QString::fromUtf8(reply->readAll()));
    });
}

void VLUpdateResultController::releaseNotesLinkClicked(const QUrl& url) {
    // The view keeps its page whatever the link is.
    openWebAddress(url.toString());
}

// Takes effect at the click, whichever button closes the window later.
void VLUpdateResultController::onSkipVersion(bool on) {
    m_updater.setSkipVersion(on ? m_updater.newVersion() : QString());
}

void VLUpdateResultController::onButton(int tag) {
    // Must be stored before close(), because the closing hands m_choice to the delegate.
    m_choice = tag;
    m_window->close();
}

void VLUpdateResultController::windowWillClose() {
    if (m_delegate)
        m_delegate(m_choice);
}

void VLUpdateResultController::_hideButtonWithTag(int tag) {
    if (QPushButton* b = buttonWithTag(tag))
        b->hide();
}

// Measures the wrapped text at the label's fixed width with no limit on height, and returns the
// old height minus the new one.
int VLUpdateResultController::_setInformativeText(const QString& text) {
    const int oldHeight = m_informativeText->height();
    const QRect used = m_informativeText->fontMetrics().boundingRect(
        QRect(0, 0, m_informativeText->width(), INT_MAX), Qt::TextWordWrap, text);
    m_informativeText->setFixedHeight(used.height());
    m_informativeText->setText(text);
    return oldHeight - used.height();
}

} // namespace hrl
