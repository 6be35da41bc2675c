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

bool writeFile(const QString& path, const Value& value, QString* error) {
    QSaveFile f(path);
    const QByteArray bytes = writeXml(value);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace hrl::plist
