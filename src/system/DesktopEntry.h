#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace hrl {

// The [Desktop Entry] group of a freedesktop desktop file: its keys with their values
// unescaped (localized keys such as Name[de] keep their brackets in the key).
struct DesktopEntry {
    QMap<QString, QString> values;
    QString value(const QString& key) const { return values.value(key); }
};

// Reads the group; none when the file cannot be read or has no such group.
std::optional<DesktopEntry> readDesktopEntry(const QString& path);

// A string value as a desktop file holds it: backslash, newline, tab and return escaped.
QString escapeDesktopString(const QString& value);
QString unescapeDesktopString(const QString& value);

// An Exec value that runs `program` with `arguments` exactly: each quoted with the
// characters the format reserves escaped, then as a string value, with "%" doubled so no
// part reads as a field code. A program whose path holds "%" is started through
// /usr/bin/env, since launchers look the first word up before they read "%%".
QString desktopExecLine(const QString& program, const QStringList& arguments = {});
// The arguments of an unescaped Exec value, quotes removed, "%%" read as "%" and other
// field codes dropped; none when the quoting is broken.
std::optional<QStringList> splitDesktopExec(const QString& exec);
// The program that split Exec arguments start: the first, or the one /usr/bin/env starts.
QString execProgram(const QStringList& arguments);

} // namespace hrl
