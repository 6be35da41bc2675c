// The XML form's reader: one pass over the file's bytes with no intermediate document or
// token objects. Text that needs no decoding is turned into its value straight from the
// file; only text with references, CDATA, comments or characters to replace is decoded
// into a buffer first.

#include "platform/plist/PropertyList.h"
#include "platform/plist/PropertyListRules.h"
#include "platform/plist/PropertyListScalars.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hrl::plist {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 count as name characters, so names in other scripts pass through without being
// decoded; a name is not checked further.
constexpr auto kNameChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == ':' || c == '.' || c == '-' || c >= 0x80;
    return t;
}();
bool isNameChar(char c) { return kNameChars[uchar(c)]; }
// Characters a text can hold as they stand: printable ASCII but '<' and '&', tab and line feed.
constexpr auto kPlainChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[size_t(c)] = c != '<' && c != '&';
    // CR is left out because decodeRun turns it into a line feed; the other control characters
    // have to be replaced and bytes from 0x80 decoded. What remains is ASCII, one byte for each
    // UTF-16 unit.
    t['\t'] = t['\n'] = true;
    return t;
}();

// The elements of a property list, told apart once per tag.
enum class Element : uchar { Other, Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False };

// Compares N - 1 bytes, without the terminator, and does not look at the length of `name`: the
// switch in elementNamed must have matched it first.
template <size_t N> bool named(QByteArrayView name, const char (&s)[N]) {
    return std::memcmp(name.data(), s, N - 1) == 0;
}

Element elementNamed(QByteArrayView name) {
    switch (name.size()) {
    case 3: return named(name, "key") ? Element::Key : Element::Other;
    case 4:
        return named(name, "dict")   ? Element::Dict
               : named(name, "data") ? Element::Data
               : named(name, "date") ? Element::Date
               : named(name, "true") ? Element::True
               : named(name, "real") ? Element::Real
                                     : Element::Other;
    case 5:
        return named(name, "array")   ? Element::Array
               : named(name, "false") ? Element::False
               : named(name, "plist") ? Element::Plist
                                      : Element::Other;
    case 6: return named(name, "string") ? Element::String : Element::Other;
    case 7: return named(name, "integer") ? Element::Integer : Element::Other;
    default: return Element::Other;
    }
}

// The text of an element: a view of the file when it needed no decoding, else `decoded`.
struct ElementText {
    // Points into the file's bytes; stays null with size 0 for an empty tag.
    const char* raw = nullptr;
    qsizetype rawSize = 0;
    QString decoded;
    bool isRaw = true;

    // Latin-1 is enough because raw text holds only kPlainChars, all of them ASCII.
    QString string() const { return isRaw ? QString::fromLatin1(raw, rawSize) : decoded; }
    qsizetype size() const { return isRaw ? rawSize : decoded.size(); }
    // For numbers, dates and base64, which are ASCII.
    QByteArray ascii() const {
        // fromRawData does not copy: the result is valid only as long as the file's bytes.
        return isRaw ? QByteArray::fromRawData(raw, rawSize) : decoded.toUtf8();
    }
};

// The values last read for a few hundred hashes of their text (the file's own bytes, which
// outlive the reading): no allocation and one comparison per value.
template <typename T> struct RecentTexts {
    struct Slot {
        std::string_view text;
        T value;
    };
    static constexpr size_t kSlots = 512;
    std::vector<Slot> slots;

    Slot& slot(std::string_view text) {
        // Allocated on first use, so a reader that only checks never pays for it. The size then
        // stays fixed, which keeps returned references valid.
        if (slots.empty())
            slots.resize(kSlots);
        size_t h = 2166136261u;
        for (const char c : text)
            h = (h ^ uchar(c)) * 16777619u;
        // Texts that share a slot replace one another, so a caller has to compare `text` before
        // using `value`.
        return slots[h % kSlots];
    }
};

// A recursive-descent parser in which `p` is the only cursor: parseDocument reads the root tag,
// parseElement turns a start tag into a value, and parseDict and parseArray call it again for
// their children. The first failure fills `error` and travels up as false or an empty optional.
// The string views in the members below point into the bytes between `begin` and `end`, so those
// bytes must outlive the reader.
struct XmlReader {
    // Off, the reader only checks the file and builds no values.
    bool build = true;
    const char* begin;
    const char* p;
    const char* end;
    QString error;
    qint64 cost = 0;
    // Records repeat the same few keys thousands of times: they share one string each.
    std::unordered_map<std::string_view, QString> keys;
    // And list them in the same order: by nesting depth, the keys of the last dictionary read
    // there, the first tried for the key at the same place.
    std::deque<std::vector<std::pair<std::string_view, QString>>> keysByPlace;
    // Many of their short values repeat too (countries, zone abbreviations, rules): a value
    // equal to one of the recently read ones shares its string or bytes.
    RecentTexts<QString> strings;
    RecentTexts<QByteArray> data;
    // By nesting depth (a deque: growing it leaves the lists of outer levels in place).
    std::deque<QList<Dict::Entry>> dictEntries;

    XmlReader(const char* b, qsizetype n) : begin(b), p(b), end(b + n) {}

    // `place` counts the entries already kept in the dictionary. In a list of dictionaries with
    // the keys "name" and "zone", the second dictionary finds "name" at place 0 and "zone" at
    // place 1 with one comparison each and no hashing. A place can be off when an earlier key was
    // decoded or its value left out; the comparison then misses and the map answers, so it is only
    // a hint.
    QString key(const ElementText& text, int depth, size_t place) {
        if (!build)
            return {};
        // A decoded key has no view into the file that could identify it, so it is not shared.
        if (!text.isRaw)
            return text.decoded;
        const std::string_view view(text.raw, size_t(text.rawSize));
        if (keysByPlace.size() <= size_t(depth))
            keysByPlace.resize(size_t(depth) + 1);
        auto& places = keysByPlace[size_t(depth)];
        if (place < places.size() && places[place].first == view)
            return places[place].second;
        auto it = keys.find(view);
        if (it == keys.end())
            it = keys.emplace(view, text.string()).first;
        if (place < places.size())
            places[place] = {view, it->second};
        else
            places.emplace_back(view, it->second);
        return it->second;
    }

    QString string(const ElementText& text) {
        if (!build)
            return {};
        if (!text.isRaw)
            return text.decoded;
        const std::string_view view(text.raw, size_t(text.rawSize));
        auto& slot = strings.slot(view);
        // The view alone is not enough: an unused slot has an empty text, which equals the text of
        // an empty element, and only the null value tells them apart.
        if (slot.text != view || slot.value.isNull()) {
            slot.text = view;
            slot.value = text.string();
        }
        return slot.value;
    }

    bool fail(const QString& message) {
        if (error.isEmpty()) {
            const qsizetype line = 1 + std::count(begin, std::min(p, end), '\n');
            error = QStringLiteral("line %1: %2").arg(line).arg(message);
        }
        return false;
    }

    template <size_t N> bool startsWith(const char (&s)[N]) const {
        return size_t(end - p) >= N - 1 && std::memcmp(p, s, N - 1) == 0;
    }

    // Moves past the first occurrence of `s`; false when there is none.
    bool skipPast(const char* s) {
        const size_t n = std::strlen(s);
        for (const char* q = p; size_t(end - q) >= n; ++q)
            if (*q == *s && std::memcmp(q, s, n) == 0) {
                p = q + n;
                return true;
            }
        // Leaves `p` at the end, so the error that follows is reported at the end of the file.
        p = end;
        return false;
    }

    void skipSpace() {
        while (p < end && isSpace(*p))
            ++p;
    }

    // White space, comments and processing instructions between elements.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            if (end - p < 2 || p[0] != '<' || (p[1] != '!' && p[1] != '?'))
                return true;
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return fail(QStringLiteral("unterminated comment"));
            } else if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return fail(QStringLiteral("unterminated processing instruction"));
            } else {
                // Other markup that starts with '<!' stays at `p`: parseDocument checks there for
                // the document type, while nextChild hands it to readTag, which refuses it because
                // '!' is no name character.
                return true;
            }
        }
    }

    bool skipDoctype() {
        p += 9; // "<!DOCTYPE"
        while (p < end && *p != '>') {
            // Quoted identifiers are skipped whole, so a '>' or '[' inside one does not count.
            if (*p == '"' || *p == '\'') {
                const char quote = *p++;
                while (p < end && *p != quote)
                    ++p;
                if (p == end)
                    break;
                ++p;
            } else if (*p == '[') {
                // An internal subset may declare entities; a settings file has no use for
                // them and they are how small files expand into huge ones.
                const char* close = static_cast<const char*>(std::memchr(p, ']', size_t(end - p)));
                const QByteArrayView subset(p, close ? close - p : end - p);
                if (subset.contains("<!ENTITY"))
                    return fail(QStringLiteral("entity declarations are not supported"));
                if (!close)
                    break;
                p = close + 1;
            } else {
                ++p;
            }
        }
        if (p == end)
            return fail(QStringLiteral("unterminated document type declaration"));
        ++p;
        return true;
    }

    struct Tag {
        QByteArrayView name;
        Element element = Element::Other;
        bool closing = false;
        bool empty = false; // <name/>
    };

    // Reads a start, empty or end tag at p (which is at '<').
    bool readTag(Tag& tag) {
        // `tag` has to arrive fresh: its flags are only set here, never cleared, which is why
        // nextChild assigns a new Tag first.
        ++p;
        if (p < end && *p == '/') {
            tag.closing = true;
            ++p;
        }
        const char* nameStart = p;
        while (p < end && isNameChar(*p))
            ++p;
        tag.name = QByteArrayView(nameStart, p - nameStart);
        if (tag.name.isEmpty())
            return fail(QStringLiteral("malformed tag"));
        tag.element = elementNamed(tag.name);
        for (;;) {
            skipSpace();
            if (p == end)
                return fail(QStringLiteral("unterminated tag <%1>").arg(QString::fromUtf8(tag.name)));
            if (*p == '>') {
                ++p;
                return true;
            }
            if (*p == '/' && !tag.closing && p + 1 < end && p[1] == '>') {
                tag.empty = true;
                p += 2;
                return true;
            }
            // Attributes are checked for their form and dropped; an end tag may have none.
            if (tag.closing || !isNameChar(*p))
                return fail(QStringLiteral("malformed tag <%1>").arg(QString::fromUtf8(tag.name)));
            // An attribute: name = "value".
            while (p < end && isNameChar(*p))
                ++p;
            skipSpace();
            if (p == end || *p != '=')
                return fail(QStringLiteral("malformed attribute"));
            ++p;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return fail(QStringLiteral("malformed attribute"));
            const char quote = *p++;
            // XML allows no '<' in an attribute value, so a value without its closing quote stops
            // at the next tag instead of running on.
            while (p < end && *p != quote && *p != '<')
                ++p;
            if (p == end || *p != quote)
                return fail(QStringLiteral("malformed attribute"));
            ++p;
        }
    }

    bool expectEndTag(QByteArrayView name) {
        // Usually exactly "</name>".
        const qsizetype n = name.size();
        // For the name "key" this is 6 bytes with '>' at p[5]. The length is tested first, since
        // it makes the later indexing valid.
        if (end - p >= n + 3 && p[0] == '<' && p[1] == '/' && p[n + 2] == '>' &&
            std::equal(name.begin(), name.end(), p + 2)) {
            p += n + 3;
            return true;
        }
        Tag tag;
        // Takes the rarer spellings, such as white space before the '>'. When readTag itself
        // failed, its own message stands, because fail() keeps the first.
        if (p == end || *p != '<' || !readTag(tag))
            return fail(QStringLiteral("missing </%1>").arg(QString::fromUtf8(name)));
        if (!tag.closing || tag.name != name)
            return fail(QStringLiteral("<%1> closed by </%2>")
                            .arg(QString::fromUtf8(name), QString::fromUtf8(tag.name)));
        return true;
    }

    // One UTF-8 sequence at p; false on a malformed one.
    bool decodeUtf8(char32_t& c) {
        // `p` must be before `end`; it moves only when the whole sequence is good.
        const uchar b0 = uchar(*p);
        int extra;
        char32_t min;
        if (b0 < 0x80) {
            c = b0;
            ++p;
            return true;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            // Reached by continuation bytes without a lead, by 0xC0 and 0xC1, which could only
            // start overlong forms, and by bytes above 0xF4.
            return fail(QStringLiteral("invalid UTF-8"));
        }
        // A sequence needs 1 + extra bytes. Only `end` is tested, not the caller's stop: the '<'
        // or ']' found there is no continuation byte, so a cut sequence fails in the loop below.
        if (end - p <= extra)
            return fail(QStringLiteral("invalid UTF-8"));
        for (int i = 1; i <= extra; ++i) {
            const uchar b = uchar(p[i]);
            if ((b & 0xC0) != 0x80)
                return fail(QStringLiteral("invalid UTF-8"));
            c = (c << 6) | (b & 0x3F);
        }
        // `min` refuses overlong forms. E2 82 AC starts as 2, becomes 0x82, then 0x20AC, which is
        // above its `min` of 0x800.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return fail(QStringLiteral("invalid UTF-8"));
        p += 1 + extra;
        return true;
    }

    static void append(QString& out, char32_t c) {
        if (!xmlCarries(c))
            c = kReplacementCharacter;
        // Beyond 16 bits a character takes two units: 0x1F600 becomes 0xD83D 0xDE00.
        if (c >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }

    // A reference after '&'; the five predefined entities and character references only.
    bool readReference(QString& out) {
        // Looks at 16 bytes at most, '&' and ';' included, so a stray '&' is refused without
        // searching the rest of the file. A name can have up to 14 characters.
        const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(std::min<qsizetype>(end - p, 16))));
        if (!semi)
            return fail(QStringLiteral("malformed reference"));
        const QByteArrayView name(p + 1, semi - p - 1);
        p = semi + 1;
        if (name == "lt")
            out.append(u'<');
        else if (name == "gt")
            out.append(u'>');
        else if (name == "amp")
            out.append(u'&');
        else if (name == "quot")
            out.append(u'"');
        else if (name == "apos")
            out.append(u'\'');
        else if (name.startsWith('#')) {
            const bool hex = name.size() > 1 && name[1] == 'x';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            quint64 v = 0;
            for (const char d : digits) {
                const int x = isDigit(d) ? d - '0'
                              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                            : -1;
                // Tested before each step, so `v` cannot exceed 0x10FFFF * 16 + 15 and never
                // wraps, however many digits follow; the test after the loop covers the last
                // digit.
                if (x < 0 || v > 0x10FFFF)
                    return fail(QStringLiteral("malformed character reference"));
                v = v * (hex ? 16 : 10) + quint64(x);
            }
            if (digits.isEmpty() || v > 0x10FFFF)
                return fail(QStringLiteral("malformed character reference"));
            // Goes through append, so a reference to a character XML cannot carry becomes U+FFFD
            // too.
            append(out, char32_t(v));
        } else {
            return fail(QStringLiteral("unknown entity &%1;").arg(QString::fromUtf8(name)));
        }
        return true;
    }

    // Characters up to p's next '<' or the end, decoded into `out`.
    bool decodeRun(QString& out, const char* stop) {
        while (p < stop) {
            const char c = *p;
            if (c == '&') {
                if (!readReference(out))
                    return false;
            } else if (c == '\r') {
                // Line ends are normalised as every XML reader does; a CR written as a
                // reference stays.
                ++p;
                if (p < stop && *p == '\n')
                    ++p;
                out.append(u'\n');
            } else {
                char32_t u;
                if (!decodeUtf8(u))
                    return false;
                append(out, u);
            }
        }
        return true;
    }

    // The text of the element whose start tag was just read, and its end tag.
    bool readText(QByteArrayView name, ElementText& text) {
        const char* start = p;
        const char* q = p;
        // Plain ASCII with nothing to decode is the common case.
        while (q < end && kPlainChars[uchar(*q)])
            ++q;
        // Only an end tag directly after the plain run keeps the text raw; anything else starts
        // over.
        if (q < end && *q == '<' && q + 1 < end && q[1] == '/') {
            text.raw = start;
            text.rawSize = q - start;
            p = q;
            return expectEndTag(name);
        }
        // `p` has not moved, so the plain characters at the start are decoded again with the rest.
        text.isRaw = false;
        QString& out = text.decoded;
        for (;;) {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!lt) {
                p = end;
                return fail(QStringLiteral("missing </%1>").arg(QString::fromUtf8(name)));
            }
            // Each round decodes up to the next '<' and then looks at what it opens; a comment
            // between "a" and "b" leaves "ab".
            if (!decodeRun(out, lt))
                return false;
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return fail(QStringLiteral("unterminated comment"));
            } else if (startsWith("<![CDATA[")) {
                p += 9;
                const char* cdataStart = p;
                if (!skipPast("]]>"))
                    return fail(QStringLiteral("unterminated CDATA section"));
                const char* cdataEnd = p - 3;
                // The end is found first and `p` then set back, so that the content has a bound.
                // '&' is not special in CDATA, which is why decodeRun is not used here.
                p = cdataStart;
                while (p < cdataEnd) {
                    if (*p == '\r') {
                        ++p;
                        if (p < cdataEnd && *p == '\n')
                            ++p;
                        out.append(u'\n');
                        continue;
                    }
                    char32_t u;
                    if (!decodeUtf8(u))
                        return false;
                    append(out, u);
                }
                p = cdataEnd + 3;
            } else if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return fail(QStringLiteral("unterminated processing instruction"));
            } else if (startsWith("</")) {
                return expectEndTag(name);
            } else {
                return fail(QStringLiteral("unexpected element inside <%1>").arg(QString::fromUtf8(name)));
            }
        }
    }

    // Reads the element whose start tag is `tag`. A value the file holds but that no
    // settings file keeps (a date out of range) comes back null, to be left out.
    std::optional<Value> parseElement(const Tag& tag, int depth) {
        // nextChild consumes end tags inside containers, so this is reached only when the document
        // itself opens with one.
        if (tag.closing) {
            fail(QStringLiteral("unexpected </%1>").arg(QString::fromUtf8(tag.name)));
            return std::nullopt;
        }
        // The root has depth 0, so 512 is the deepest accepted. This bounds the recursion as well
        // as the lists kept by depth.
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        // Charged as the writer charges, so that whatever is read can be written.
        if (!charge(kValueCost))
            return std::nullopt;
        const QByteArrayView name = tag.name;
        switch (tag.element) {
        case Element::Dict: return tag.empty ? Value(Dict()) : parseDict(depth);
        case Element::Array: return tag.empty ? Value(Array()) : parseArray(depth);
        case Element::True:
        case Element::False:
            if (!tag.empty) {
                skipSpace();
                if (!expectEndTag(name)) {
                    // Cleared first, because fail() would otherwise keep the message from
                    // expectEndTag.
                    error.clear();
                    fail(QStringLiteral("text inside a boolean"));
                    return std::nullopt;
                }
            }
            return Value(tag.element == Element::True);
        case Element::String:
        case Element::Integer:
        case Element::Real:
        case Element::Date:
        case Element::Data: break;
        // A key or plist element standing where a value belongs ends here too.
        default: fail(QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(name))); return std::nullopt;
        }
        ElementText text;
        // An empty tag leaves `text` at its defaults, with no characters: data decodes to no
        // bytes, while an integer, real or date is refused for having no digits.
        if (!tag.empty && !readText(name, text))
            return std::nullopt;
        switch (tag.element) {
        case Element::String:
            if (!charge(text.size()))
                return std::nullopt;
            // While only checking, the value is null; callers then look only at whether the
            // optional is set.
            return build ? Value(string(text)) : Value();
        case Element::Integer: return parseInteger(text);
        case Element::Real: return parseReal(text);
        case Element::Date: return parseDate(text);
        default: return parseData(text);
        }
    }

    // The next element's start tag inside a container; false at the container's end tag
    // (consumed) or on error.
    bool nextChild(QByteArrayView container, Tag& tag) {
        if (!skipMisc())
            return false;
        if (p == end || *p != '<') {
            if (p == end)
                fail(QStringLiteral("missing </%1>").arg(QString::fromUtf8(container)));
            else
                fail(QStringLiteral("unexpected text"));
            return false;
        }
        tag = Tag();
        if (!readTag(tag))
            return false;
        // False has two meanings: an empty `error` tells the caller that the container ended
        // properly.
        if (tag.closing) {
            if (tag.name != container)
                fail(QStringLiteral("<%1> closed by </%2>")
                         .arg(QString::fromUtf8(container), QString::fromUtf8(tag.name)));
            return false;
        }
        return true;
    }

    bool charge(qint64 amount) {
        // Each value costs at least 32, so the cap of 67108864 also limits a file to 2097152
        // values.
        cost += amount;
        if (cost > kMaxExpandedCost)
            return fail(QStringLiteral("the file is too large"));
        return true;
    }

    std::optional<Value> parseDict(int depth) {
        // Each level reuses its list of entries, so that every dictionary is made at its size.
        if (dictEntries.size() <= size_t(depth))
            dictEntries.resize(size_t(depth) + 1);
        QList<Dict::Entry>& entries = dictEntries[size_t(depth)];
        entries.clear();
        Tag tag;
        while (nextChild("dict", tag)) {
            if (tag.element != Element::Key) {
                fail(QStringLiteral("dictionary entry without <key>"));
                return std::nullopt;
            }
            ElementText keyText;
            if (!tag.empty && !readText("key", keyText))
                return std::nullopt;
            QString key = this->key(keyText, depth, size_t(entries.size()));
            Tag valueTag;
            // Without an error this means that the dictionary ended right after a key.
            if (!nextChild("dict", valueTag)) {
                if (error.isEmpty())
                    fail(QStringLiteral("key \"%1\" has no value").arg(key));
                return std::nullopt;
            }
            // The call uses the list of a deeper level, so `entries` still holds this dictionary's
            // pairs afterwards.
            auto v = parseElement(valueTag, depth + 1);
            // The key adds its length but no kValueCost: the key "ab" with the string "xyz" costs
            // 32 + 3 + 2 = 37.
            if (!v || !charge(keyText.size()))
                return std::nullopt;
            // A null value, such as a date out of range, takes its key with it.
            if (build && !v->isNull())
                entries.append({std::move(key), std::move(*v)});
        }
        // The loop ends both at the end tag and on failure; only `error` tells which.
        if (!error.isEmpty())
            return std::nullopt;
        return Value(dictFromReadEntries(entries));
    }

    std::optional<Value> parseArray(int depth) {
        Array a;
        Tag tag;
        while (nextChild("array", tag)) {
            auto v = parseElement(tag, depth + 1);
            if (!v)
                return std::nullopt;
            // A null element is left out, so the ones after it move up by one.
            if (build && !v->isNull())
                a.append(std::move(*v));
        }
        if (!error.isEmpty())
            return std::nullopt;
        return Value(std::move(a));
    }

    std::optional<Value> badText(const char* kind, const QByteArray& text) {
        fail(QStringLiteral("bad %1 \"%2\"").arg(QLatin1String(kind), QString::fromLatin1(text.trimmed())));
        return std::nullopt;
    }

    std::optional<Value> parseInteger(const ElementText& text) {
        const QByteArray t = text.ascii();
        if (const auto v = integerFromText(t))
            return Value(*v);
        return badText("integer", t);
    }

    std::optional<Value> parseReal(const ElementText& text) {
        const QByteArray t = text.ascii();
        if (const auto v = realFromText(t))
            return Value(*v);
        return badText("real", t);
    }

    std::optional<Value> parseDate(const ElementText& text) {
        const QByteArray t = text.ascii();
        const auto d = dateFromText(t);
        if (!d)
            return badText("date", t);
        // An out-of-range date is not a failure: the optional is set and holds a null value, which
        // the container drops.
        return readDate(*d);
    }

    std::optional<Value> parseData(const ElementText& text) {
        const QByteArray b = text.ascii();
        const std::string_view view(b.constData(), size_t(b.size()));
        // Only raw text can be remembered: decoded text lives in a buffer that ends with this
        // call, and the slot's view would outlast it.
        auto* slot = build && text.isRaw ? &data.slot(view) : nullptr;
        if (slot && slot->text == view && !slot->value.isNull()) {
            // A reused value is charged again, since the cost counts every place it appears.
            if (!charge(slot->value.size()))
                return std::nullopt;
            return Value::fromData(slot->value);
        }
        QByteArray decoded;
        if (!base64FromText(b, build ? &decoded : nullptr)) {
            fail(QStringLiteral("bad base64 data"));
            return std::nullopt;
        }
        // What a check skips decoding is charged as its decoded size.
        if (!charge(build ? decoded.size() : b.size() * 3 / 4))
            return std::nullopt;
        if (slot) {
            slot->text = view;
            slot->value = decoded;
        }
        return Value::fromData(std::move(decoded));
    }

    std::optional<Value> parseDocument() {
        if (startsWith("\xEF\xBB\xBF"))
            p += 3;
        // Loops because comments and white space may follow the document type too.
        for (;;) {
            if (!skipMisc())
                return std::nullopt;
            if (!startsWith("<!DOCTYPE"))
                break;
            if (!skipDoctype())
                return std::nullopt;
        }
        if (p == end || *p != '<') {
            fail(QStringLiteral("no property list found"));
            return std::nullopt;
        }
        Tag tag;
        if (!readTag(tag))
            return std::nullopt;
        std::optional<Value> result;
        // The plist wrapper is optional: any other root goes straight to parseElement as the
        // value.
        if (tag.element == Element::Plist && !tag.closing) {
            Tag inner;
            if (tag.empty || !nextChild("plist", inner)) {
                if (error.isEmpty())
                    fail(QStringLiteral("empty <plist>"));
                return std::nullopt;
            }
            result = parseElement(inner, 0);
            // One value only: a second element is met where the end tag is expected and fails.
            if (result && (!skipMisc() || !expectEndTag("plist")))
                return std::nullopt;
        } else {
            result = parseElement(tag, 0);
        }
        if (!result || !skipMisc())
            return std::nullopt;
        // White space, comments and processing instructions may follow the root; other bytes are
        // refused.
        if (p != end) {
            fail(QStringLiteral("text after the property list"));
            return std::nullopt;
        }
        return result;
    }
};

// The reader works on UTF-8. Files in UTF-16 (marked by a byte-order mark) or declaring
// another encoding that Qt knows are read through a UTF-8 copy.
QByteArray asUtf8(const QByteArray& bytes) {
    std::optional<QStringDecoder> decode;
    qsizetype skip = 0;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        decode.emplace(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        skip = 2;
    } else if (bytes.startsWith("<?xml")) {
        const QByteArrayView declaration = QByteArrayView(bytes).first(std::max<qsizetype>(bytes.indexOf("?>"), 0));
        const qsizetype at = declaration.indexOf("encoding=");
        if (at >= 0 && at + 10 < declaration.size()) {
            // "encoding=" has 9 characters, so the quote is at at + 9 and the name runs from at +
            // 10 up to the next quote of the same kind.
            const char quote = declaration[at + 9];
            const qsizetype close = declaration.indexOf(quote, at + 10);
            const QByteArray name = declaration.sliced(at + 10, std::max<qsizetype>(close - at - 10, 0)).toByteArray();
            if (close > 0 && name.compare("UTF-8", Qt::CaseInsensitive) != 0 &&
                name.compare("UTF8", Qt::CaseInsensitive) != 0)
                decode.emplace(name.constData());
        }
    }
    // An encoding Qt does not know leaves the bytes as they are; they are then read as UTF-8, and
    // sequences that are not valid there fail in decodeUtf8.
    if (!decode || !decode->isValid())
        return bytes;
    return QString((*decode)(QByteArrayView(bytes).sliced(skip))).toUtf8();
}

} // namespace

// Makes the same pass as readXml with `build` off, so syntax, nesting and cost are checked without
// keeping values. `error` is written only on failure.
bool checkXml(const QByteArray& bytes, QString* error) {
    const QByteArray utf8 = asUtf8(bytes);
    XmlReader r(utf8.constData(), utf8.size());
    r.build = false;
    if (r.parseDocument())
        return true;
    if (error)
        *error = r.error;
    return false;
}

std::optional<Value> readXml(const QByteArray& bytes, QString* error) {
    // Declared before the reader, which keeps views into it, and therefore destroyed after it. The
    // returned value holds its own copies.
    const QByteArray utf8 = asUtf8(bytes);
    XmlReader r(utf8.constData(), utf8.size());
    std::optional<Value> v = r.parseDocument();
    // A root that is itself an out-of-range date parses without error but yields null, so a
    // message is added here.
    if (!v || v->isNull()) {
        if (r.error.isEmpty())
            r.fail(QStringLiteral("the property list holds no value"));
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return v;
}

} // namespace hrl::plist
