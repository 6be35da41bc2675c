/*
 * Looks up the printing library's entry function, keeps it in a static, and asks it for a new
 * printer on each call, turning a failure into a message for the caller.
 */
#include "platform/printing/DocumentPrinter.h"

#include "platform/bundles/Bundle.h"
#include "platform/process/SharedLibrary.h"

#include <QFile>

namespace hrl {

std::unique_ptr<DocumentPrinter> makeDocumentPrinter(QString* error) {
    using Entry = DocumentPrinter*(int);
    const QString path = Bundle::mainBundle().contentsPath() + QStringLiteral("/MacOS/libhrl_printing.so");
    // Opened once; it stays loaded for the program's life, as the printers it makes need.
    static SharedLibrary library(QFile::encodeName(path).constData());
    static Entry* entry = nullptr;
    // A failed lookup leaves entry null, so a later call repeats the lookup, though not the
    // opening.
    if (!entry && !library.resolve(entry, kDocumentPrinterEntry)) {
        if (error)
            *error = library.error();
        return nullptr;
    }
    std::unique_ptr<DocumentPrinter> printer(entry(kDocumentPrinterVersion));
    if (!printer && error)
        *error = QStringLiteral("%1 belongs to another build of the program").arg(path);
    return printer;
}

} // namespace hrl
