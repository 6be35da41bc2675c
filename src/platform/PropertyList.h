#pragma once

#include "Value.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace hrl::plist {

// Reads an XML or binary ("bplist00") property list. Returns nothing and describes the
// problem in *error when the bytes are not a well-formed property list.
std::optional<Value> read(const QByteArray& bytes, QString* error = nullptr);
std::optional<Value> readXml(const QByteArray& bytes, QString* error = nullptr);
std::optional<Value> readBinary(const QByteArray& bytes, QString* error = nullptr);

// Writes the XML form, dictionary keys in sorted order. Null values have no property-list
// form and are left out.
QByteArray writeXml(const Value& value);

std::optional<Value> readFile(const QString& path, QString* error = nullptr);
// Atomic: the previous file stays intact unless the new one was written completely.
bool writeFile(const QString& path, const Value& value, QString* error = nullptr);

} // namespace hrl::plist
