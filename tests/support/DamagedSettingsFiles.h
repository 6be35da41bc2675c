/*
 * Supplies malformed settings files, each with words expected in the reason for refusing it, so
 * that a test can loop over them. settingsDocument puts a body into an XML header and a plist
 * element. malformedSettingsFiles builds its rows with it, except for the entity declaration and
 * the bare binary header, which are given whole.
 */
#pragma once

#include <QByteArray>
#include <QList>

namespace hrl::test {

// A settings file damaged in one of the ways a disk, an editor or another program damages
// it, and the words of the reason it is refused with.
struct DamagedSettingsFile {
    const char* what;
    QByteArray bytes;
    // Only a part of the message, so "closed by" fits whichever tags are named around it.
    const char* reason;
};

// The body goes in unescaped, so broken bytes and tags arrive exactly as written.
inline QByteArray settingsDocument(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

inline QList<DamagedSettingsFile> malformedSettingsFiles() {
    const auto doc = settingsDocument;
    QByteArray deep;
    // 600 arrays are opened and all closed again, so the depth is the only thing wrong with the
    // nesting.
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    for (int i = 0; i < 600; ++i)
        deep += "</array>";
    return {
        {"bad UTF-8", doc("<dict><key>a</key><string>\xC3\x28</string></dict>"), "invalid UTF-8"},
        {"overlong UTF-8", doc("<dict><key>a</key><string>\xC0\xAF</string></dict>"), "invalid UTF-8"},
        {"UTF-8 of a surrogate", doc("<dict><key>\xED\xA0\x80</key><true/></dict>"), "invalid UTF-8"},
        {"unknown tag", doc("<dict><key>a</key><frob>1</frob></dict>"), "unknown element <frob>"},
        {"unknown entity", doc("<dict><key>a</key><string>&nbsp;</string></dict>"), "unknown entity &nbsp;"},
        {"entity declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
         "<plist><string>&b;</string></plist>",
         "entity declarations are not supported"},
        {"deep nesting", doc(deep), "nesting too deep"},
        {"mismatched tags", doc("<dict><key>a</key><string>x</key></dict>"), "closed by"},
        {"text between elements", doc("<dict>stray<key>a</key><true/></dict>"), "unexpected text"},
        {"two top-level values", doc("<dict/><dict/>"), "<plist> closed by </dict>"},
        {"binary header only", "bplist00", "not a binary property list"},
        {"top level not a dictionary", doc("<array/>"), "not a dictionary"},
    };
}

} // namespace hrl::test
