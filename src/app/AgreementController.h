#pragma once

#include "AppCollaborators.h"
#include "platform/printing/DocumentPrinter.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QDialog;
class QTextDocument;
class QTextEdit;

namespace hrl {

// The end-user agreement, shown modally until the user agrees or refuses; it can be printed
// and saved as RTF. Agreeing records "SLAAccepted".
class AgreementController : public QObject, public AgreementWindow {
    Q_OBJECT
public:
    // `iconInDockIsVisible`: without a Dock icon the program is brought to the front first.
    explicit AgreementController(bool iconInDockIsVisible);
    ~AgreementController() override;

    // Fills in the text and runs the window modally; returns when Agree or Disagree ends it.
    void orderFront() override;

    void onAgree();
    void onDisagree();
    void onPrint();
    void onSave();
    // Writes the text as RTF; on failure an alert sheet names the path. True when written.
    bool saveToPath(const QString& path);

    QDialog* window() const { return m_window; }
    QTextEdit* agreementText() const { return m_text; }
    // Null when the printing library could not be used.
    DocumentPrinter* printer() const { return m_printer.get(); }

    // The agreement resource with Helvetica, regular or bold as each run was, when that
    // family is installed; the resource's own fonts otherwise.
    void fillText(const QStringList& installedFamilies);
    static void useHelvetica(QTextDocument& document, const QStringList& installedFamilies);

private:
    bool m_iconInDockIsVisible;
    QDialog* m_window;
    QTextEdit* m_text;
    QString m_printerError;
    std::unique_ptr<DocumentPrinter> m_printer;
};

} // namespace hrl
