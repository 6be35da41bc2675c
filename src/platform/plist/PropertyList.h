#pragma once

#include "platform/plist/Value.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace hrl::plist {

// Reads an XML or binary ("bplist00") property list. Returns nothing and describes the
// problem in *error when the bytes are not a well-formed property list.
std::optional<Value> read(const QByteArray& bytes, QString* error = nullptr);
std::optional<Value> readXml(const QByteArray& bytes, QString* error = nullptr);
std::optional<Value> readBinary(const QByteArray& bytes, QString* error = nullptr);
// Whether readXml would accept `bytes`, found without building the values.
bool checkXml(const QByteArray& bytes, QString* error = nullptr);

// Reading replaces unpaired UTF-16 surrogates and the characters XML 1.0 cannot carry with
// U+FFFD (where that makes two dictionary keys equal, the first entry stays); integers keep
// their value where it fits 64 bits and saturate where it does not; a date that is not
// finite or lies beyond Date::kMinSeconds..kMaxSeconds is left out of its container. A file
// that would expand past a fixed size once its shared objects are counted everywhere they
// appear is refused.

// Writes the XML form, dictionary keys in sorted order. Null values and dates no file can
// hold are left out; text is written so that it reads back as held, with the replacements
// above. Fails on values nested or expanding beyond what a file may hold.
bool writeXml(const Value& value, QByteArray* bytes, QString* error = nullptr);
// As above; empty when the value cannot be written.
QByteArray writeXml(const Value& value);

// What reading a file found: whether it was there, its value, or why it cannot be read.
struct FileRead {
    bool found = false;
    std::optional<Value> value;
    QString error;
};
// Reads a file, or takes what a PropertyListReadAhead read of it.
FileRead readFileAt(const QString& path);
// Reads the file now, with plain system calls: safe on any thread, even before the application
// object exists (where a first QObject would make Qt take that thread for the main one).
FileRead readFileNow(const QString& path);
std::optional<Value> readFile(const QString& path, QString* error = nullptr);
// Atomic: the previous file stays intact unless the new one was written completely and
// reads back.
bool writeFile(const QString& path, const Value& value, QString* error = nullptr);

} // namespace hrl::plist
