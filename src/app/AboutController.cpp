#include "AboutController.h"

#include "AgreementController.h"
#include "AppController.h"

#include "controls/VLTextView.h"
#include "controls/windows/MultiPaneWindow.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>

namespace hrl {

namespace {

// The table matters for the program's name, which is looked up in "InfoPlist" instead of the
// default table.
QString L(const char* key, const char* table = "Localizable") {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key),
                                                QString::fromLatin1(table));
}

// Serves as both the first size and the lower limit, so resizing to minimumSize() in orderFront
// brings the first size back.
constexpr QSize kMinimumSize(440, 420);

} // namespace

// The dialog has no parent, so the destructor deletes it; the labels and the text view are its
// children and go with it. The class declares m_window first, which is why the other members can
// already take it as their parent here.
AboutController::AboutController(QObject* parent)
    : QObject(parent), m_window(new QDialog), m_version(new QLabel(m_window)),
      m_copyright(new QLabel(m_window)), m_locationsVersion(new QLabel(m_window)),
      m_aboutText(new VLTextView(m_window)) {
    // The "About" window layout.
    m_window->setObjectName(QStringLiteral("About"));
    m_window->setWindowTitle(L("AboutHoralith"));
    m_window->setMinimumSize(kMinimumSize);
    auto* layout = new QVBoxLayout(m_window);
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    for (QLabel* label : {m_version, m_copyright, m_locationsVersion}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    m_aboutText->setAccessibleName(m_window->windowTitle());
    layout->addWidget(m_aboutText, 1);
    auto* buttons = new QHBoxLayout;
    auto* site = new QPushButton(L("VelloraWebSite"), m_window);
    auto* mail = new QPushButton(L("EmailSupport"), m_window);
    for (QPushButton* b : {site, mail}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }
    buttons->addStretch(1);
    buttons->addWidget(site);
    buttons->addWidget(mail);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_window->resize(kMinimumSize);
    connect(site, &QPushButton::clicked, this, &AboutController::onVelloraWebSite);
    connect(mail, &QPushButton::clicked, this, &AboutController::onEmailSupport);
}

AboutController::~AboutController() {
    delete m_window;
}

// Meant to run once per window, since the about text is inserted at a cursor and does not replace
// what is there.
void AboutController::fill() {
    const Bundle& bundle = Bundle::mainBundle();
    m_version->setText(formatText(
        QStringLiteral("%@ %@"),
        {L("CFBundleName", "InfoPlist"),
         bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).string()}));
    m_copyright->setText(L("Copyright"));
    m_locationsVersion->setText(
        formatText(L("LocationsVersion"), {gPreferences->locationsVersion()}));

    // The HTML is prepared in a document of its own, so the font change is finished before
    // anything reaches the view. If the file cannot be opened the document stays empty, and the
    // labels and the icon still appear.
    QTextDocument about;
    QFile file(bundle.pathForResource(QStringLiteral("AboutText"), QStringLiteral("html")));
    if (file.open(QIODevice::ReadOnly))
        about.setHtml(QString::fromUtf8(file.readAll()));
    if (VLOperatingSystem::is10_10orLater())
        AgreementController::useHelvetica(about, QFontDatabase::families());
    QTextCursor cursor(m_aboutText->document());
    cursor.insertFragment(QTextDocumentFragment(&about));

    // The icon above the text, centred in a paragraph of its own.
    const QString icon = bundle.pathForResource(QStringLiteral("Horalith"), QStringLiteral("png"));
    if (!icon.isEmpty()) {
        cursor.movePosition(QTextCursor::Start);
        // insertBlock below splits the first paragraph after the image and gives this saved format
        // to the text's half, so the text keeps its own layout.
        const QTextBlockFormat textFormat = cursor.blockFormat();
        QTextImageFormat image;
        image.setName(icon);
        image.setWidth(64);
        image.setHeight(64);
        cursor.insertImage(image);
        cursor.insertBlock(textFormat);
        cursor.movePosition(QTextCursor::Start);
        // A fresh format replaces the whole block format, so nothing but the centring applies to
        // the icon's paragraph.
        QTextBlockFormat centered;
        centered.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centered);
    }
}

void AboutController::orderFront() {
    if (!m_window->isVisible() && !m_window->isMinimized()) {
        if (m_version->text().isEmpty()) {
            fill();
        } else {
            m_window->resize(m_window->minimumSize());
            m_window->move(0, 0);
        }
        // Moving the cursor also drops a selection left over from an earlier showing.
        m_aboutText->moveCursor(QTextCursor::Start);
        m_aboutText->verticalScrollBar()->setValue(0);
        centerOrderFront(*m_window, true);
    } else {
        centerOrderFront(*m_window, false);
    }
    if (!applicationIsActive())
        activateApplication();
    m_window->setFocus(); // no field or button holds the keyboard
}

void AboutController::onEmailSupport() {
    if (gAppController)
        gAppController->getEmailSupport();
}

void AboutController::onVelloraWebSite() {
    if (gAppController)
        gAppController->visitVelloraSite();
}

} // namespace hrl
