// Settings files with values at the edges of what the forms carry: shared binary objects,
// lone surrogates, control characters, far and non-finite dates, integers beyond 64 bits.
// Whatever such a file holds, it is read without hanging, the other settings survive, and
// what is saved reads back to what is held.
#include "BinaryPlistFixtures.h"

#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace hrl;
using namespace hrl::test::bplist;

namespace {

const QString kDomain = QStringLiteral("test.edges");

// The output of a Python program run with plistlib at hand.
QByteArray python(const QString& program, const QStringList& args = {}) {
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

QString settingsFile(const QTemporaryDir& dir) { return QDir(dir.path()).filePath(kDomain + QStringLiteral(".plist")); }

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Loads `bytes` as the settings file, saves it again and loads the saved file: the file
// must not have been moved aside, and the saved one must read back to what was held.
Dict loadSaveAndReload(const QByteArray& bytes) {
    QTemporaryDir dir;
    writeBytes(settingsFile(dir), bytes);
    Dict held;
    {
        UserDefaults d(kDomain, dir.path());
        EXPECT_TRUE(d.corruptFileMovedTo().isEmpty());
        held = d.persistentDomain();
        d.setObject(QStringLiteral("Saved"), true);
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults again(kDomain, dir.path());
    EXPECT_TRUE(again.corruptFileMovedTo().isEmpty());
    Dict back = again.persistentDomain();
    EXPECT_EQ(back.take(QStringLiteral("Saved")), Value(true));
    EXPECT_EQ(Value(back), Value(held));
    return held;
}

qint64 leaves(const Value& v) {
    if (!v.isArray())
        return 1;
    qint64 n = 0;
    for (const Value& e : v.array())
        n += leaves(e);
    return n;
}

} // namespace

TEST(PropertyListEdges, SharedBinaryObjectsAreReadOnceAndAFileThatExpandsTooFarIsRefused) {
    // 2^12 leaves from 13 objects: read, every reference seeing the same value.
    const auto small = plist::readBinary(doublingArrays(12));
    ASSERT_TRUE(small);
    EXPECT_EQ(leaves(*small), 4096);
    // 2^40 leaves from a few hundred bytes: refused at once as damaged.
    QString error;
    EXPECT_FALSE(plist::readBinary(doublingArrays(40), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("expands"))) << error.toStdString();

    // Nesting is bounded wherever a shared object appears: a chain of 300 arrays read
    // first on its own, then again at the end of another chain of 300.
    QList<QByteArray> chains{arrayObject({301, 1}, 2)};
    for (int i = 1; i <= 600; ++i)
        chains << arrayObject({i + 1}, 2);
    chains << integerObject(1);
    error.clear();
    EXPECT_FALSE(plist::readBinary(binaryFile(chains, 2), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too deep"))) << error.toStdString();

    QTemporaryDir dir;
    writeBytes(settingsFile(dir), doublingArrays(40));
    UserDefaults d(kDomain, dir.path());
    EXPECT_FALSE(d.corruptFileMovedTo().isEmpty());
}

TEST(PropertyListEdges, AValueThatExpandsTooFarIsNotSavedAndThePreviousFileStays) {
    Value wide = 1;
    for (int i = 0; i < 40; ++i)
        wide = Value(Array{wide, wide});
    Value deep = 1;
    for (int i = 0; i < 600; ++i)
        deep = Value(Array{deep});
    for (const Value& bad : {wide, deep}) {
        QTemporaryDir dir;
        UserDefaults d(kDomain, dir.path());
        d.setObject(QStringLiteral("Kept"), 1);
        ASSERT_TRUE(d.synchronize());
        const QByteArray before = [&] {
            QFile f(settingsFile(dir));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        d.setObject(QStringLiteral("Bad"), bad);
        EXPECT_FALSE(d.synchronize());
        EXPECT_TRUE(d.hasPendingChanges());
        QFile f(settingsFile(dir));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        QString error;
        QByteArray bytes;
        EXPECT_FALSE(plist::writeXml(bad, &bytes, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyListEdges, LoneSurrogatesAndControlCharactersReadAsReplacementCharacters) {
    const QString r(QChar(0xFFFD));
    // Binary: UTF-16 strings with unpaired surrogates, as a value and as keys.
    const QByteArray binary = binaryFile({
        dictObject({1, 2, 3, 4}, {5, 6, 7, 8}),
        asciiObject("lone"),
        utf16Object({u'k', 0xDC00}),
        utf16Object({u'k', 0xD800}), // the same key once replaced: the first entry stays
        asciiObject("ctl\x01"),
        utf16Object({u'a', 0xD800, u'b', 0xD83D, 0xDE00}),
        integerObject(1),
        integerObject(2),
        asciiObject("x\ry"),
    });
    const Dict held = loadSaveAndReload(binary);
    EXPECT_EQ(held.value("lone"), Value(QStringLiteral("a") + r + QStringLiteral("b\U0001F600")));
    EXPECT_EQ(held.value(QStringLiteral("k") + r), Value(1));
    EXPECT_EQ(held.value(QStringLiteral("ctl") + r), Value("x\ry"));
    EXPECT_EQ(held.size(), 3);

    // Binary written by plistlib: keys that differ only by a control character.
    const QByteArray fromPlistlib = python(QStringLiteral(
        "import plistlib, sys\n"
        "sys.stdout.buffer.write(plistlib.dumps({'k\\x01': 1, 'k\\x02': 2, 'cr': 'a\\rb\\r\\nc', 'other': 3},"
        " fmt=plistlib.FMT_BINARY))"));
    const Dict fromPython = loadSaveAndReload(fromPlistlib);
    EXPECT_EQ(fromPython.value(QStringLiteral("k") + r), Value(1));
    EXPECT_EQ(fromPython.value("cr"), Value("a\rb\r\nc"));
    EXPECT_EQ(fromPython.value("other"), Value(3));
    EXPECT_EQ(fromPython.size(), 3);

    // XML: references to and raw characters XML 1.0 cannot carry, and a CR reference.
    const auto xml = plist::readXml(
        "<plist><dict><key>a&#1;</key><string>&#x1F;\x02&#xFFFE;</string>"
        "<key>a&#2;</key><integer>2</integer><key>cr</key><string>1&#13;2\r\n3\r4</string></dict></plist>");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->value(QStringLiteral("a") + r), Value(r + r + r));
    EXPECT_EQ(xml->value("cr"), Value("1\r2\n3\n4"));
    EXPECT_EQ(xml->count(), 2);
}

TEST(PropertyListEdges, SavedTextReadsBackAsHeldAndPlistlibAgrees) {
    QTemporaryDir dir;
    {
        UserDefaults d(kDomain, dir.path());
        d.setObject(QStringLiteral("cr"), QStringLiteral("a\rb\r\nc"));
        d.setObject(QStringLiteral("key\r"), QStringLiteral("<&>"));
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults again(kDomain, dir.path());
    EXPECT_EQ(again.stringForKey("cr"), QStringLiteral("a\rb\r\nc"));
    EXPECT_EQ(again.stringForKey("key\r"), QStringLiteral("<&>"));
    EXPECT_EQ(python(QStringLiteral("import plistlib, sys\n"
                                    "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                    "print(d == {'cr': 'a\\rb\\r\\nc', 'key\\r': '<&>'})"),
                     {settingsFile(dir)})
                  .trimmed(),
              "True");
}

TEST(PropertyListEdges, DatesAreKeptOverTheWholeRangeAndOthersAreLeftOut) {
    // Far years survive both forms and a save.
    for (const int64_t year : {int64_t(-40000), int64_t(-32768), int64_t(32768), int64_t(40000),
                               int64_t(100'000'000'000)}) {
        const Date d = Date::fromCivilUTC(year, 7, 14, 12, 30, 15);
        EXPECT_EQ(d.civilUTC().year, year);
        const auto back = plist::readXml(plist::writeXml(Value(Dict{{"d", d}})));
        ASSERT_TRUE(back) << year;
        EXPECT_EQ(back->value("d"), Value(d)) << d.toIsoString().toStdString();
    }
    EXPECT_EQ(Date::fromCivilUTC(40000, 1, 2).toIsoString(), QStringLiteral("40000-01-02T00:00:00Z"));
    EXPECT_EQ(Date::fromCivilUTC(-40000, 1, 2).toIsoString(), QStringLiteral("-40000-01-02T00:00:00Z"));

    // Not finite or too far: left out of the file's dictionary, the rest kept.
    const double inf = std::numeric_limits<double>::infinity();
    const QByteArray binary = binaryFile({
        dictObject({1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}),
        asciiObject("nan"), asciiObject("inf"), asciiObject("huge"), asciiObject("far"), asciiObject("kept"),
        dateObject(std::nan("")), dateObject(-inf), dateObject(1e300),
        dateObject(Date::fromCivilUTC(1'000'000, 1, 1).timeIntervalSinceReferenceDate()), integerObject(5),
    });
    const Dict held = loadSaveAndReload(binary);
    EXPECT_EQ(held.keys(), (QStringList{"far", "kept"}));
    EXPECT_EQ(held.value("far").date().civilUTC().year, 1'000'000);
    const auto xml = plist::readXml("<plist><dict><key>a</key><date>999999999999999-01-01T00:00:00Z</date>"
                                    "<key>b</key><true/></dict></plist>");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->dict().keys(), QStringList{"b"});

    // Such a date held in memory is left out of the file the same way, and reading its
    // fields is defined.
    for (const double s : {std::nan(""), inf, -inf, 1e300}) {
        EXPECT_GE(Date(s).civilUTC().month, 1u);
        const auto back = plist::readXml(plist::writeXml(Value(Dict{{"d", Date(s)}, {"k", 1}})));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, Value(Dict{{"k", 1}}));
    }
}

TEST(PropertyListEdges, NumbersAreExactWhereTheyFitAndSaturateElsewhere) {
    constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        {"9223372036854775807", max},   {"-9223372036854775808", min},
        {"9223372036854775808", max},   {"-9223372036854775809", min},
        {"18446744073709551616", max},  {"-99999999999999999999999", min},
        {"0x7FFFFFFFFFFFFFFF", max},    {"-0x8000000000000000", min},
        {"0x8000000000000000", max},    {"0xFFFFFFFFFFFFFFFF", max},
        {"-0x8000000000000001", min},   {"0x10000000000000000", max},
        {"+12", 12},                    {" -0x1f ", -31},
    };
    for (const auto& c : cases) {
        const auto v = plist::readXml(QByteArray("<plist><dict><key>i</key><integer>") + c.text +
                                      "</integer><key>other</key><string>kept</string></dict></plist>");
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->value("i"), Value(c.value)) << c.text;
        EXPECT_EQ(v->value("other"), Value("kept"));
    }
    // Reals beyond a double's range saturate the same way.
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [text, value] : {std::pair{"1e400", inf}, {"-1E+400", -inf}, {"1e-400", 0.0}, {"+2.5", 2.5}}) {
        const auto v = plist::readXml(QByteArray("<plist><real>") + text + "</real></plist>");
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(*v, Value(value)) << text;
    }
    // plistlib writes integers up to 2^64 - 1 in both forms.
    for (const char* form : {"FMT_XML", "FMT_BINARY"}) {
        const QByteArray bytes = python(QStringLiteral(
            "import plistlib, sys\n"
            "sys.stdout.buffer.write(plistlib.dumps({'big': 2**64 - 1, 'small': -2**63, 'k': 'v'},"
            " fmt=plistlib.%1))").arg(QLatin1String(form)));
        const Dict held = loadSaveAndReload(bytes);
        EXPECT_EQ(held.value("big"), Value(max)) << form;
        EXPECT_EQ(held.value("small"), Value(min)) << form;
        EXPECT_EQ(held.value("k"), Value("v")) << form;
    }
}

TEST(PropertyListEdges, FilesInOtherEncodingsAreRead) {
    const QString zurich = QString::fromUtf8("Z\u00fcrich \U0001F600");
    const QByteArray latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>Z\xfcrich</string></plist>");
    EXPECT_EQ(plist::readXml(latin1), Value(QString::fromUtf8("Z\u00fcrich")));
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>%1</string></plist>").arg(zurich);
    QByteArray utf16("\xff\xfe", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(plist::readXml(utf16), Value(zurich));
}
