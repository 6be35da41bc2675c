#include "PropertyList.h"

#include <QFile>
#include <QSaveFile>

namespace hrl::plist {

std::optional<Value> read(const QByteArray& bytes, QString* error) {
    if (bytes.startsWith("bplist0"))
        return readBinary(bytes, error);
    return readXml(bytes, error);
}

std::optional<Value> readFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return read(f.readAll(), error);
}

namespace {
// The XML bytes of `value`, checked by reading them back: what would not read back is never
// put in place of a file that does.
bool encodeChecked(const Value& value, QByteArray* bytes, QString* error) {
    if (!writeXml(value, bytes, error))
        return false;
    QString readError;
    if (checkXml(*bytes, &readError))
        return true;
    if (error)
        *error = QStringLiteral("what would be written does not read back (%1)").arg(readError);
    return false;
}
} // namespace

bool writeFile(const QString& path, const Value& value, QString* error) {
    QByteArray bytes;
    if (!encodeChecked(value, &bytes, error))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace hrl::plist
