// The settings file's reader and writer on arbitrary bytes. Whatever the bytes, reading
// returns; and when they read as a property list, the value is written, what was written
// reads back, and writing that again gives the same bytes.
#include "platform/plist/PropertyList.h"

#include <QLoggingCategory>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void finding(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "property-list round trip: %s %s\n", what, qPrintable(detail));
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Dropped duplicate keys are logged; millions of inputs need no log.
    QLoggingCategory::setFilterRules(QStringLiteral("horalith.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<hrl::Value> value = hrl::plist::read(bytes);
    if (!value)
        return 0;
    QByteArray saved;
    QString error;
    if (!bytes.startsWith("bplist0") && !hrl::plist::checkXml(bytes, &error))
        finding("the check refuses what was read:", error);
    if (!hrl::plist::writeXml(*value, &saved, &error))
        finding("a value that was read cannot be written:", error);
    if (!hrl::plist::checkXml(saved, &error))
        finding("the check refuses what was written:", error);
    const std::optional<hrl::Value> back = hrl::plist::readXml(saved, &error);
    if (!back)
        finding("what was written does not read back:", error);
    QByteArray savedAgain;
    if (!hrl::plist::writeXml(*back, &savedAgain, &error) || savedAgain != saved)
        finding("saving what was read back gives other bytes", QString::fromUtf8(saved));
    return 0;
}
