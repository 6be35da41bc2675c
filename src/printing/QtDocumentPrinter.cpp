// libhrl_printing.so: printing over Qt Print Support.
#include "platform/printing/DocumentPrinter.h"

#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

namespace hrl {
namespace {

class QtDocumentPrinter final : public DocumentPrinter {
public:
    // Qt takes and returns margins in points here, so callers never see the printer's own unit.
    void setPageMargins(const QMarginsF& points) override { m_printer.setPageMargins(points, QPageLayout::Point); }
    QMarginsF pageMargins() const override { return m_printer.pageLayout().margins(QPageLayout::Point); }

    void openPrintPanel(QTextEdit* text) override {
        auto* panel = new QPrintDialog(&m_printer, text->window());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::WindowModal);
        // open() returns at once, so printing waits for accepted. The guarded pointer turns null
        // if the text edit is destroyed meanwhile, and nothing is printed then.
        QObject::connect(panel, qOverload<>(&QDialog::accepted), panel, [this, text = QPointer<QTextEdit>(text)] {
            if (text)
                text->print(&m_printer);
        });
        panel->open();
    }

private:
    QPrinter m_printer;
};

} // namespace
} // namespace hrl

extern "C" __attribute__((visibility("default"))) hrl::DocumentPrinter* hrl_document_printer(int version) {
    // Any other version gets null, never an object whose virtual functions might not match the
    // caller's. The caller owns the result.
    return version == hrl::kDocumentPrinterVersion ? new hrl::QtDocumentPrinter : nullptr;
}
