/*
 * Converts property lists between XML and Value trees. Reading pulls tokens from a stream: readXml
 * finds the root value, and parseElement picks a parser by tag and is called again by the
 * dictionary and array parsers for each child. Failure passes up as an empty optional, while the
 * message waits in the reader until readXml hands it out. Writing walks the tree in the same
 * recursive way, and realText writes special numbers in words that parseReal accepts.
 */
#include "PropertyList.h"

#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>

namespace hrl::plist {

namespace {

constexpr int kMaxDepth = 512;

// Each parse function that reads from the stream starts with its start element current and, on
// success, leaves the matching end element current. The loops in parseDict and parseArray depend
// on this: stopping short or reading further would make them take a child's end for their own.
struct XmlReader {
    QXmlStreamReader xml;
    QString error;

    explicit XmlReader(const QByteArray& bytes) : xml(bytes) {}

    // Only the first message is kept, since callers further out may fail in turn with a vaguer
    // one. The result is false so that nextStartElement can return the call directly.
    bool fail(const QString& message) {
        if (error.isEmpty())
            error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(message);
        return false;
    }

    // Moves to the next start element, skipping white space and comments; false at an end
    // element (which stays current) or on error.
    bool nextStartElement() {
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::Characters && !xml.isWhitespace())
                return fail(QStringLiteral("unexpected text"));
        }
        // Reached at the end of the document or after an XML error, since atEnd() is true for
        // both.
        return false;
    }

    std::optional<Value> parseElement(int depth) {
        // Depth is 0 at the root, so level 512 is still read and 513 refused. The limit bounds the
        // recursion, which a deeply nested file could otherwise drive until the stack runs out.
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        const QStringView name = xml.name();
        if (name == u"dict")
            return parseDict(depth);
        if (name == u"array")
            return parseArray(depth);
        if (name == u"true" || name == u"false") {
            // Decided before readElementText, because `name` is a view into the reader and does
            // not outlive the next token.
            const bool b = name == u"true";
            if (!xml.readElementText().isEmpty()) {
                fail(QStringLiteral("text inside a boolean"));
                return std::nullopt;
            }
            return Value(b);
        }
        // A copy for the same reason: the tag is still compared after the text has been read.
        const QString tag = name.toString();
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // No message is set here; readXml takes it from the stream reader.
        if (xml.hasError())
            return std::nullopt;
        if (tag == u"string" || tag == u"key")
            return Value(text);
        if (tag == u"integer")
            return parseInteger(text);
        if (tag == u"real")
            return parseReal(text);
        if (tag == u"date")
            return parseDate(text);
        if (tag == u"data") {
            // Encoded data is often wrapped and indented, and the strict decoding below would
            // reject that white space, so it is stripped first. Other stray characters still fail.
            QByteArray compact = text.toLatin1();
            compact.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
            auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                fail(QStringLiteral("bad base64 data"));
                return std::nullopt;
            }
            return Value::fromData(*decoded);
        }
        fail(QStringLiteral("unknown element <%1>").arg(tag));
        return std::nullopt;
    }

    std::optional<Value> parseDict(int depth) {
        Dict d;
        while (nextStartElement()) {
            if (xml.name() != u"key") {
                fail(QStringLiteral("dictionary entry without <key>"));
                return std::nullopt;
            }
            const QString key = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // A key directly followed by the dictionary's end gives no start element and is
            // reported here.
            if (xml.hasError() || !nextStartElement()) {
                fail(QStringLiteral("key \"%1\" has no value").arg(key));
                return std::nullopt;
            }
            auto v = parseElement(depth + 1);
            if (!v)
                return std::nullopt;
            d.insert(key, *v);
        }
        // nextStartElement returns false both at the closing tag and on error, so the two are told
        // apart here; otherwise a broken file would give a shortened dictionary.
        if (!error.isEmpty() || xml.hasError())
            return std::nullopt;
        return Value(d);
    }

    std::optional<Value> parseArray(int depth) {
        Array a;
        while (nextStartElement()) {
            auto v = parseElement(depth + 1);
            if (!v)
                return std::nullopt;
            a.append(*v);
        }
        // As in parseDict, the loop also ends on an error, which must not pass for the end of the
        // array.
        if (!error.isEmpty() || xml.hasError())
            return std::nullopt;
        return Value(a);
    }

    std::optional<Value> parseInteger(const QString& text) {
        QString t = text.trimmed();
        bool ok = false;
        qint64 v = 0;
        const bool negative = t.startsWith(u'-');
        // The sign is removed only to find the 0x prefix behind it; decimal text is parsed with
        // its sign.
        QString digits = (negative || t.startsWith(u'+')) ? t.mid(1) : t;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const quint64 u = digits.mid(2).toULongLong(&ok, 16);
            // The 64 bits are taken as two's complement, so 0xFFFFFFFFFFFFFFFE gives -2.
            v = qint64(u);
            if (negative)
                v = -v;
        } else {
            // 9223372036854775808 fails here, fits the unsigned parse below and becomes
            // 9223372036854775807. 18446744073709551616 fits neither and is a bad integer.
            v = t.toLongLong(&ok);
            if (!ok) {
                // Unsigned 64-bit values beyond the signed range saturate.
                t.toULongLong(&ok);
                if (ok)
                    v = std::numeric_limits<qint64>::max();
            }
        }
        if (!ok) {
            fail(QStringLiteral("bad integer \"%1\"").arg(text));
            return std::nullopt;
        }
        return Value(v);
    }

    std::optional<Value> parseReal(const QString& text) {
        // Lower case lets NaN or Infinity match in any spelling of case; an exponent such as 1E3
        // reads the same as 1e3.
        const QString t = text.trimmed().toLower();
        if (t == u"nan")
            return Value(std::numeric_limits<double>::quiet_NaN());
        if (t == u"inf" || t == u"+inf" || t == u"infinity" || t == u"+infinity")
            return Value(std::numeric_limits<double>::infinity());
        if (t == u"-inf" || t == u"-infinity")
            return Value(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("bad real \"%1\"").arg(text));
            return std::nullopt;
        }
        return Value(d);
    }

    std::optional<Value> parseDate(const QString& text) {
        // The groups are nested, so a finer field can appear only after all the coarser ones:
        // 2024-05Z is accepted and means 2024-05-01 00:00:00. The closing Z is required.
        static const QRegularExpression re(QStringLiteral(
            R"(^(-?\d{4,})(?:-(\d\d)(?:-(\d\d)(?:T(\d\d)(?::(\d\d)(?::(\d\d)(\.\d+)?)?)?)?)?)?Z$)"));
        const auto m = re.match(text.trimmed());
        if (!m.hasMatch()) {
            fail(QStringLiteral("bad date \"%1\"").arg(text));
            return std::nullopt;
        }
        // A group that took no part in the match has length 0 and gets its default: 1 for month
        // and day, 0 for the time.
        const auto field = [&](int i, int dflt) {
            return m.capturedLength(i) ? m.captured(i).toInt() : dflt;
        };
        const int month = field(2, 1), day = field(3, 1);
        const int hour = field(4, 0), minute = field(5, 0), second = field(6, 0);
        // Second 60 is let through for leap seconds and carries over: 23:59:60 becomes midnight of
        // the next day. Days are checked against 31 only, so 31 February 2023 becomes 3 March.
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
            second > 60) {
            fail(QStringLiteral("bad date \"%1\"").arg(text));
            return std::nullopt;
        }
        // The group includes the point, so .25 converts directly to 0.25.
        const double fraction = m.capturedLength(7) ? m.captured(7).toDouble() : 0.0;
        return Value(Date::fromCivilUTC(m.captured(1).toLongLong(), unsigned(month), unsigned(day),
                                        hour, minute, second + fraction));
    }
};

QString realText(double d) {
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

void writeValue(QXmlStreamWriter& w, const Value& v) {
    switch (v.type()) {
    // A null inside an array writes nothing, so the elements after it move up by one when read
    // back.
    case Value::Type::Null: break;
    case Value::Type::Bool: w.writeEmptyElement(v.boolValue() ? "true" : "false"); break;
    case Value::Type::Integer: w.writeTextElement("integer", QString::number(v.integerValue())); break;
    case Value::Type::Real: w.writeTextElement("real", realText(v.doubleValue())); break;
    case Value::Type::String: w.writeTextElement("string", v.string()); break;
    case Value::Type::Data: w.writeTextElement("data", QString::fromLatin1(v.data().toBase64())); break;
    // The text holds whole seconds, rounded down: a time ending in 01.75 is written as 01.
    case Value::Type::Date: w.writeTextElement("date", v.date().toIsoString()); break;
    case Value::Type::Array:
        if (v.array().isEmpty()) {
            w.writeEmptyElement("array");
            break;
        }
        w.writeStartElement("array");
        for (const Value& e : v.array())
            writeValue(w, e);
        w.writeEndElement();
        break;
    case Value::Type::Dict:
        if (v.dict().isEmpty()) {
            w.writeEmptyElement("dict");
            break;
        }
        w.writeStartElement("dict");
        for (auto it = v.dict().cbegin(); it != v.dict().cend(); ++it) {
            // The key must go together with its null value. A key left alone would take the next
            // <key> element as its value, and reading would then fail at the element after that.
            if (it.value().isNull())
                continue;
            w.writeTextElement("key", it.key());
            writeValue(w, it.value());
        }
        w.writeEndElement();
        break;
    }
}

} // namespace

std::optional<Value> readXml(const QByteArray& bytes, QString* error) {
    XmlReader r(bytes);
    std::optional<Value> result;
    if (r.nextStartElement()) {
        // The <plist> wrapper is optional: a bare value as the root element is parsed directly in
        // the other branch.
        if (r.xml.name() == u"plist") {
            if (r.nextStartElement())
                result = r.parseElement(0);
            else if (r.error.isEmpty())
                r.fail(QStringLiteral("empty <plist>"));
        } else {
            result = r.parseElement(0);
        }
    } else if (r.error.isEmpty()) {
        r.fail(QStringLiteral("no property list found"));
    }
    // Broken XML may have stopped the parsing without a message of its own. fail() adds the
    // stream's error then, and changes nothing if a message is already there.
    if (r.xml.hasError())
        r.fail(r.xml.errorString());
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return result;
}

QByteArray writeXml(const Value& value) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1); // one tab per level
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement("plist");
    w.writeAttribute("version", "1.0");
    // A null root becomes an empty dictionary, because readXml rejects a <plist> with nothing
    // inside.
    writeValue(w, value.isNull() ? Value(Dict()) : value);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace hrl::plist
