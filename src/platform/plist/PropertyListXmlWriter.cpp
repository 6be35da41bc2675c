// The XML form's writer, straight into the output bytes. Every string is written so that it
// reads back as it is held: a CR as a character reference (XML readers turn a literal one
// into LF), and characters XML cannot carry as U+FFFD, which is also how the readers take
// them in.

#include "platform/plist/PropertyList.h"
#include "platform/plist/PropertyListRules.h"

#include <QLocale>
#include <cmath>
#include <string>

namespace hrl::plist {

namespace {

// Appends one document to out. The cost adds up over the whole tree and error holds the failure,
// so an instance serves a single document.
struct XmlWriter {
    std::string& out; // std::string appends inline, QByteArray's do not
    QString error;
    qint64 cost = 0;

    // Returns false so that a check can fail and return in one statement. The first message wins,
    // so the original cause is the one reported.
    bool fail(const QString& message) {
        if (error.isEmpty())
            error = message;
        return false;
    }

    // Appends the tabs in slices of at most 16: a depth of 18 takes 16 and then 2. A depth of zero
    // or less appends nothing.
    void indent(int depth) {
        static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        for (; depth > 0; depth -= 16)
            out.append(kTabs, size_t(std::min(depth, 16)));
    }

    // Encodes one code point as one to four bytes; the lead byte tells the length and each later
    // byte carries six bits. U+FFFD takes the three-byte branch and becomes EF BF BD. Surrogates
    // are not checked here: appendText() has to pair or replace them first.
    void appendUtf8(char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

    void appendText(const QString& s) {
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        qsizetype i = 0;
        // Runs of plain ASCII are copied in one go.
        while (i < n) {
            qsizetype j = i;
            // A run stops at markup characters, at control characters other than tab and LF, and
            // at everything from 0x7F up. Each unit in it therefore fits one byte and needs no
            // escape, which the narrowing copy below depends on.
            while (j < n && ((p[j] >= 0x20 && p[j] < 0x7F && p[j] != u'&' && p[j] != u'<' && p[j] != u'>') ||
                             p[j] == u'\t' || p[j] == u'\n'))
                ++j;
            if (j > i) {
                const size_t at = out.size();
                out.resize(at + size_t(j - i));
                char* dst = out.data() + at;
                for (qsizetype k = i; k < j; ++k)
                    *dst++ = char(p[k]);
                i = j;
                // The text can end with a run; without this check the code below would take one
                // more unit from beyond the end.
                if (i == n)
                    break;
            }
            const char16_t c = p[i++];
            switch (c) {
            case u'&': out.append("&amp;"); continue;
            case u'<': out.append("&lt;"); continue;
            case u'>': out.append("&gt;"); continue;
            case u'\r': out.append("&#13;"); continue;
            default: break;
            }
            char32_t u = c;
            // Pairs are joined before the surrogate test, which would otherwise replace both
            // halves. D83D followed by DE00 uses two units and becomes U+1F600; a D83D on its own
            // becomes the replacement character.
            if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i]))
                u = QChar::surrogateToUcs4(c, p[i++]);
            else if (QChar::isSurrogate(c) || !xmlCarries(c))
                u = kReplacementCharacter;
            appendUtf8(u);
        }
    }

    void appendBase64(const QByteArray& data) {
        static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        const qsizetype n = data.size();
        qsizetype i = 0;
        for (; i + 3 <= n; i += 3) {
            // Three bytes make 24 bits, cut into four digits of six bits: 4D 61 6E gives TWFu. The
            // top digit needs no mask because v has nothing above bit 23.
            const quint32 v = quint32(p[i]) << 16 | quint32(p[i + 1]) << 8 | p[i + 2];
            const char quad[4] = {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
            out.append(quad, 4);
        }
        if (i < n) {
            // One or two bytes remain. The absent ones count as zero bits and '=' fills the quad:
            // 4D gives TQ== and 4D 61 gives TWE=.
            const quint32 v = quint32(p[i]) << 16 | (i + 1 < n ? quint32(p[i + 1]) << 8 : 0);
            const char quad[4] = {kDigits[v >> 18], kDigits[(v >> 12) & 63],
                                  i + 1 < n ? kDigits[(v >> 6) & 63] : '=', '='};
            out.append(quad, 4);
        }
    }

    // The text goes out without escaping, so it must hold no markup; write() passes formatted
    // numbers and dates. Strings and keys go through textElement() instead.
    void element(const char* tag, const QByteArray& text, int depth) {
        indent(depth);
        out.append(1, '<').append(tag).append(1, '>');
        out.append(text.constData(), size_t(text.size()));
        out.append("</").append(tag).append(">\n");
    }

    void textElement(const char* tag, const QString& text, int depth) {
        indent(depth);
        out.append(1, '<').append(tag).append(1, '>');
        appendText(text);
        out.append("</").append(tag).append(">\n");
    }

    // Tells whether a value has a form in the file. Containers ask this before they descend, and
    // writeXml() asks it for the top value.
    static bool isWritten(const Value& v) {
        return !v.isNull() && (!v.isDate() || v.date().isRepresentable());
    }

    // Containers are shared between values, so a tree that is small in memory can expand to a huge
    // document; the running total bounds that. A total equal to the limit still passes.
    bool charge(qint64 amount) {
        cost += amount;
        if (cost > kMaxExpandedCost)
            return fail(QStringLiteral("the settings are too large to write"));
        return true;
    }

    // Writes one value and recurses into its children one level deeper. The top value is at depth
    // 1, so a chain of kMaxDepth containers still has room for a leaf at kMaxDepth + 1. After a
    // false return, out holds a partial document that must be dropped.
    bool write(const Value& v, int depth) {
        if (depth > kMaxDepth + 1)
            return fail(QStringLiteral("the settings are nested too deeply to write"));
        if (!charge(kValueCost))
            return false;
        switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Bool:
            indent(depth);
            out.append(v.boolValue() ? "<true/>\n" : "<false/>\n");
            break;
        case Value::Type::Integer: element("integer", QByteArray::number(v.integerValue()), depth); break;
        case Value::Type::Real: {
            const double d = v.doubleValue();
            // Finite numbers get the fewest digits that read back as the same double, so 0.1 stays
            // 0.1.
            element("real",
                    std::isnan(d)   ? QByteArray("nan")
                    : std::isinf(d) ? QByteArray(d > 0 ? "inf" : "-inf")
                                    : QByteArray::number(d, 'g', QLocale::FloatingPointShortest),
                    depth);
            break;
        }
        case Value::Type::String:
            // Charged before anything is appended, so an oversized string is refused without being
            // copied.
            if (!charge(v.string().size()))
                return false;
            textElement("string", v.string(), depth);
            break;
        case Value::Type::Data:
            if (!charge(v.data().size()))
                return false;
            indent(depth);
            out.append("<data>");
            appendBase64(v.data());
            out.append("</data>\n");
            break;
        case Value::Type::Date: element("date", v.date().toIsoString().toLatin1(), depth); break;
        case Value::Type::Array: {
            const Array& a = v.array();
            indent(depth);
            // This looks at the array itself, not at what will be written: an array with only
            // skipped elements gets an opening and a closing tag with nothing between them.
            if (a.isEmpty()) {
                out.append("<array/>\n");
                break;
            }
            out.append("<array>\n");
            for (const Value& e : a)
                if (isWritten(e) && !write(e, depth + 1))
                    return false;
            indent(depth);
            out.append("</array>\n");
            break;
        }
        case Value::Type::Dict: {
            const Dict& d = v.dict();
            indent(depth);
            if (d.isEmpty()) {
                out.append("<dict/>\n");
                break;
            }
            out.append("<dict>\n");
            for (auto it = d.cbegin(); it != d.cend(); ++it) {
                // The test comes before the key is written, since a key without a value would
                // upset the alternation of keys and values.
                if (!isWritten(it.value()))
                    continue;
                if (!charge(it.key().size()))
                    return false;
                textElement("key", it.key(), depth + 1);
                if (!write(it.value(), depth + 1))
                    return false;
            }
            indent(depth);
            out.append("</dict>\n");
            break;
        }
        }
        return true;
    }
};

} // namespace

// Builds the document in a local string and hands it over only on success: after a failure *bytes
// is as it was. The error pointer may be null, bytes may not.
bool writeXml(const Value& value, QByteArray* bytes, QString* error) {
    std::string out;
    out.reserve(1 << 16);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n");
    XmlWriter w{out, {}, 0};
    // A null value is written as an empty dictionary. Both branches yield a temporary, which the
    // reference keeps alive until the function ends.
    const Value& top = value.isNull() ? Value(Dict()) : value;
    // An unwritable child is left out, but at the top nothing would remain, so here it is an
    // error.
    if (!XmlWriter::isWritten(top))
        w.fail(QStringLiteral("a date no settings file can hold"));
    if (!w.error.isEmpty() || !w.write(top, 1)) {
        if (error)
            *error = w.error;
        return false;
    }
    out.append("</plist>\n");
    *bytes = QByteArray(out.data(), qsizetype(out.size()));
    return true;
}

// A failure shows only as an empty result, because the message is dropped.
QByteArray writeXml(const Value& value) {
    QByteArray bytes;
    writeXml(value, &bytes, nullptr);
    return bytes;
}

} // namespace hrl::plist
