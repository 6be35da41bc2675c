// A settings file damaged in any of the ways a disk, an editor or another program can
// damage it is refused with a reason and moved aside, never half read and never a crash.
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

const QString kDomain = QStringLiteral("test.damaged");

// A message handler is a plain function pointer and can't capture anything, so the warnings go
// into this global. start() empties it before each run.
QStringList gWarnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        gWarnings << message;
}

struct Outcome {
    bool movedAside = false;
    bool asideKeepsTheBytes = false;
    QString warning;
    Dict held;
};

// Does one complete load: stores the bytes as the domain's file in a new directory, opens
// UserDefaults on it and copies the results out. The copies are needed because the directory is
// deleted on return.
Outcome start(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(kDomain + QStringLiteral(".plist"));
    {
        // The inner scope closes the file, so that all bytes are on disk before UserDefaults reads
        // them.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    gWarnings.clear();
    // Installed before UserDefaults is constructed and put back only after it is destroyed, so
    // warnings from its whole lifetime are caught.
    const auto previous = qInstallMessageHandler(recordWarning);
    Outcome out;
    {
        UserDefaults d(kDomain, dir.path());
        out.held = d.persistentDomain();
        out.movedAside = !d.corruptFileMovedTo().isEmpty();
        QFile aside(d.corruptFileMovedTo());
        // The moved file is opened only if there is one. It must hold exactly the input, and the
        // original name must be free again.
        out.asideKeepsTheBytes = out.movedAside && aside.open(QIODevice::ReadOnly) && aside.readAll() == bytes &&
                                 !QFile::exists(file);
    }
    qInstallMessageHandler(previous);
    out.warning = gWarnings.join(u'\n');
    return out;
}

void expectRefused(const QByteArray& bytes, const char* what, const char* reason) {
    const Outcome o = start(bytes);
    EXPECT_TRUE(o.movedAside) << what;
    EXPECT_TRUE(o.asideKeepsTheBytes) << what;
    EXPECT_TRUE(o.held.isEmpty()) << what;
    // A substring match is enough, so the wording around the reason may change without breaking
    // the cases.
    EXPECT_TRUE(o.warning.contains(QLatin1String(reason))) << what << ": " << o.warning.toStdString();
}

QByteArray doc(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

} // namespace

TEST(DamagedSettingsFile, EveryTruncationIsRefusedOrReadWhole) {
    const Dict sample{{"Name", "Z\u00fcrich"}, {"Count", 3}, {"When", Date(86400.5)},
                      {"List", Array{1.5, true, Value::fromData("abc")}}, {"Nested", Dict{{"Deep", Array{}}}}};
    const QByteArray whole = plist::writeXml(Value(sample));
    // Cuts at 0, 10, 20 and so on, which includes the empty file. Each cut must leave the held
    // values empty, even when whole entries stand before the cut.
    for (qsizetype n = 0; n < whole.size(); n += 10) {
        const Outcome o = start(whole.left(n));
        EXPECT_TRUE(o.movedAside) << "cut at " << n;
        EXPECT_TRUE(o.asideKeepsTheBytes) << "cut at " << n;
        EXPECT_TRUE(o.held.isEmpty()) << "cut at " << n;
    }
    // Only the final line end may go.
    const Outcome o = start(whole.chopped(1));
    EXPECT_FALSE(o.movedAside);
    EXPECT_EQ(o.held.value("Name"), sample.value("Name"));
}

TEST(DamagedSettingsFile, MalformedContentIsRefusedWithItsReason) {
    QByteArray deep;
    // The 600 opening tags are all closed again, so the document is balanced and only its depth
    // can get it refused.
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    for (int i = 0; i < 600; ++i)
        deep += "</array>";
    // Each case expects its own reason, so a refusal on other grounds fails too. In the UTF-8
    // cases, C3 needs a continuation byte and 28 is none, C0 AF is a two-byte spelling of a slash,
    // and ED A0 80 encodes D800. The entity case must be refused for its declarations, not for the
    // reference to b, which would expand to 30 characters.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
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
    for (const auto& c : cases)
        expectRefused(c.bytes, c.what, c.reason);
}
