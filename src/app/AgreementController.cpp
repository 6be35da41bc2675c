/*
 * Runs the end-user agreement as a modal dialog whose lasting result is the SLAAccepted setting:
 * orderFront returns nothing, and its caller reads the setting again afterwards. Printing and
 * saving both work from the text held by the window, so orderFront fills it in before the dialog
 * runs. The printer is made in the constructor and can be absent; the Print button is then
 * disabled and everything else works as usual.
 */
#include "AgreementController.h"

#include "AppLogging.h"

#include "controls/windows/MultiPaneWindow.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/UserFolders.h"
#include "platform/printing/DocumentPrinter.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextFormat.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

constexpr double kPrintMargin = 72; // points, on every side

} // namespace

// makeDocumentPrinter writes its reason into m_printerError while the members are being
// initialised. That works because the class declares the string before m_printer, so it is already
// constructed; the two declarations must keep that order.
AgreementController::AgreementController(bool iconInDockIsVisible)
    : m_iconInDockIsVisible(iconInDockIsVisible), m_window(new QDialog), m_text(new QTextEdit(m_window)),
      m_printer(makeDocumentPrinter(&m_printerError)) {
    // The "Agreement" window layout.
    m_window->setObjectName(QStringLiteral("Agreement"));
    m_window->setWindowTitle(L("Agreement"));
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->resize(640, 540);
    auto* layout = new QVBoxLayout(m_window);
    auto* intro = new QLabel(L("AgreementIntro"), m_window);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(L("PrintAgreement"), m_window);
    auto* save = new QPushButton(L("SaveAgreement"), m_window);
    auto* disagree = new QPushButton(L("Disagree"), m_window);
    auto* agree = new QPushButton(L("Agree"), m_window);
    // A dialog makes a focused auto-default button its default. With that switched off for these
    // three, Agree stays the default wherever the focus is.
    for (QPushButton* b : {print, save, disagree})
        b->setAutoDefault(false);
    // Without the printing library there is nothing to print with.
    if (!m_printer) {
        qCWarning(lcApp) << "printing is not available:" << m_printerError;
        print->setEnabled(false);
    }
    agree->setDefault(true);
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(disagree);
    buttons->addWidget(agree);
    layout->addLayout(buttons);
    connect(agree, &QPushButton::clicked, this, &AgreementController::onAgree);
    connect(disagree, &QPushButton::clicked, this, &AgreementController::onDisagree);
    connect(print, &QPushButton::clicked, this, &AgreementController::onPrint);
    connect(save, &QPushButton::clicked, this, &AgreementController::onSave);
}

AgreementController::~AgreementController() { delete m_window; }

// Walks every run of every block and merges in just a family and a weight, so italics, colours and
// sizes survive. Weights are reduced to two: a DemiBold run becomes Bold, a Medium one becomes
// Normal. Nothing changes when Helvetica is not among the given families.
void AgreementController::useHelvetica(QTextDocument& document, const QStringList& installedFamilies) {
    const QString helvetica = QStringLiteral("Helvetica");
    if (!installedFamilies.contains(helvetica, Qt::CaseInsensitive))
        return;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            QTextCharFormat format;
            format.setFontFamilies(QStringList{helvetica});
            format.setFontWeight(run.charFormat().font().bold() ? QFont::Bold : QFont::Normal);
            QTextCursor cursor(&document);
            cursor.setPosition(run.position());
            cursor.setPosition(run.position() + run.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format); // the size stays the run's own
        }
    }
}

// Call it once per window: the text is inserted into the document and does not replace an earlier
// one. An unreadable resource leaves the document empty, which saveToPath later treats as a
// failure.
void AgreementController::fillText(const QStringList& installedFamilies) {
    QTextDocument agreement;
    QFile file(Bundle::mainBundle().pathForResource(QStringLiteral("Agreement"), QStringLiteral("html")));
    if (file.open(QIODevice::ReadOnly))
        agreement.setHtml(QString::fromUtf8(file.readAll()));
    if (VLOperatingSystem::is10_10orLater())
        useHelvetica(agreement, installedFamilies);
    QTextCursor(m_text->document()).insertFragment(QTextDocumentFragment(&agreement));
    // The insertion pushes the view's own cursor to the end of the text, so it is moved back to
    // show the beginning.
    m_text->moveCursor(QTextCursor::Start);
}

void AgreementController::orderFront() {
    fillText(QFontDatabase::families());
    if (m_printer)
        m_printer->setPageMargins(QMarginsF(kPrintMargin, kPrintMargin, kPrintMargin, kPrintMargin));
    if (!m_iconInDockIsVisible)
        activateApplication();
    centerOrderFront(*m_window, true);
    // Blocks in an event loop of its own until the dialog is accepted, rejected or closed. The
    // result is ignored because acceptance is read from the setting.
    m_window->exec();
}

void AgreementController::onAgree() {
    // Stored before accept(), so the answer is in place by the time exec() returns to the caller.
    gPreferences->setBool(key::SLAAccepted, true);
    m_window->accept();
}

void AgreementController::onDisagree() { m_window->reject(); }

void AgreementController::onPrint() {
    // The disabled button does not cover direct calls, as this method is public.
    if (m_printer)
        m_printer->openPrintPanel(m_text);
}

// open() returns at once, and the file is written later, when the panel reports a chosen path.
// Cancelling therefore writes nothing, and the panel deletes itself on closing.
void AgreementController::onSave() {
    auto* panel = new QFileDialog(m_window, L("Save"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilter(L("RichTextFiles") + QStringLiteral(" (*.rtf)"));
    panel->setDefaultSuffix(QStringLiteral("rtf"));
    panel->setDirectory(documentsFolder());
    panel->selectFile(L("Agreement") + QStringLiteral(".rtf"));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { saveToPath(path); });
    panel->open();
}

bool AgreementController::saveToPath(const QString& path) {
    const QTextDocument& document = *m_text->document();
    const QByteArray rtf = document.isEmpty() ? QByteArray() : rtfFromDocument(document);
    QSaveFile file(path);
    // The steps run in this order and stop at the first failure. An empty document gives no bytes
    // and counts as a failure, so no empty file is made. QSaveFile puts the data in place only at
    // commit(), so a file already at the path survives an error before that.
    const bool written = !rtf.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(rtf) == rtf.size() &&
                         file.commit();
    if (!written)
        alertPresenter().beginSheet(m_window, {L("Save"), formatText(L("SaveAgreementError"), {path}), {L("OK")}},
                                    nullptr);
    return written;
}

} // namespace hrl
