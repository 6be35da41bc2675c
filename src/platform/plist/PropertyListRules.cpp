/*
 * Applies the rules for what may be kept from a file: text is repaired in place, an
 * unrepresentable date becomes null, and repeated dictionary keys are dropped, the last two with a
 * log line.
 */
#include "platform/plist/PropertyListRules.h"

#include "platform/process/Logging.h"

namespace hrl::plist {

QString withCarriableText(QString s) {
    const qsizetype n = s.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype i = 0;
    // Most strings need nothing: look before writing (writing detaches).
    for (; i < n; ++i) {
        const char16_t c = in[i];
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c) && xmlCarries(c))
            continue;
        break;
    }
    if (i == n)
        return s;
    // data() detaches, so the write pointer is taken only now; `i` still marks the first unit to
    // replace. Units before it are already checked, and each replacement is one unit for one, so
    // the length stays: 0x61 0x01 0x62 becomes 0x61 0xFFFD 0x62.
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    for (; i < n; ++i) {
        const char16_t c = out[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(c) || !xmlCarries(c))
            out[i] = kReplacementCharacter;
    }
    return s;
}

Value readDate(Date d) {
    if (d.isRepresentable())
        return Value(d);
    qCWarning(lcPlatform) << "property list: a date no settings file keeps is left out:"
                          << d.timeIntervalSinceReferenceDate();
    return Value();
}

Dict dictFromReadEntries(QList<Dict::Entry>& entries) {
    QStringList dropped;
    Dict d = Dict::fromEntries(entries, &dropped);
    for (const QString& key : std::as_const(dropped))
        qCWarning(lcPlatform).noquote() << "property list: a second entry for the key" << key << "is ignored";
    return d;
}

} // namespace hrl::plist
