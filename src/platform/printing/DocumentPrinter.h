#pragma once

#include <QMarginsF>
#include <QString>
#include <memory>

class QTextEdit;

// The boundary between the program and libhrl_printing.so, the one part of it built over Qt
// Print Support. Only the agreement prints, and only a first start shows it: the library (and
// the printing libraries below it) is opened when a printer is first made, not at every start.
namespace hrl {

// Bumped whenever the interface below changes: a library of another build is refused.
inline constexpr int kDocumentPrinterVersion = 1;
// extern "C" DocumentPrinter* hrl_document_printer(int version): null for another version.
inline constexpr const char* kDocumentPrinterEntry = "hrl_document_printer";

// A printer and what the user chose for it, kept from one print of a window to the next.
class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;
    virtual void setPageMargins(const QMarginsF& points) = 0;
    virtual QMarginsF pageMargins() const = 0;
    // The print panel as a sheet of the text's window; once the user confirms it, the text is
    // printed (its selection only, when the user asked for that).
    virtual void openPrintPanel(QTextEdit* text) = 0;
};

// A printer of libhrl_printing.so beside the executable; null, and the reason in *error,
// when the library cannot be used.
std::unique_ptr<DocumentPrinter> makeDocumentPrinter(QString* error);

} // namespace hrl
