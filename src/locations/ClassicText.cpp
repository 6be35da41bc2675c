/*
 * Turns bytes in one of two classic encodings into a QString and gives up the whole text when one
 * part does not convert. decodePascalString takes the length byte off a fixed field and hands the
 * rest to decodeClassicText, which picks the decoder. Roman text goes to Qt in one call; Japanese
 * text is cut into runs for ICU, with Apple's extra characters put between them. Nothing is kept
 * from one call to the next.
 */
#include "ClassicText.h"

#include <QStringDecoder>
#include <unicode/ucnv.h>

#include <memory>

namespace hrl {

namespace {

std::optional<QString> decodeMacRoman(QByteArrayView bytes) {
    // Every byte of Mac OS Roman has a character; Stateless so nothing carries over.
    QStringDecoder decoder("macintosh", QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.isValid() || decoder.hasError())
        return std::nullopt;
    return text;
}

// Apple's single bytes beside Shift_JIS in Mac OS Japanese.
char16_t appleSingleByte(unsigned char byte) {
    // Zero stands for "not one of these", and the byte then stays in the Shift_JIS run.
    switch (byte) {
    case 0x80: return u'\\';
    case 0xA0: return u'\u00A0';
    case 0xFD: return u'\u00A9';
    case 0xFE: return u'\u2122';
    case 0xFF: return u'\u2026';
    default: return 0;
    }
}

bool isShiftJisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

std::optional<QString> decodeShiftJisRun(QByteArrayView run) {
    if (run.isEmpty())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("Shift_JIS", &status));
    if (U_FAILURE(status))
        return std::nullopt;
    // By default ICU puts a replacement character for bad bytes; stopping makes them a failure
    // status, so the text is refused.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // At most one UTF-16 unit per byte, and room for the terminator.
    QString text(run.size() + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         int32_t(text.size()), run.data(), int32_t(run.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

std::optional<QString> decodeMacJapanese(QByteArrayView bytes) {
    // Runs of Shift_JIS go to ICU; Apple's single bytes, found where a character starts,
    // come from the table.
    QString text;
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (const char16_t extra = appleSingleByte(byte)) {
            const auto run = decodeShiftJisRun(bytes.sliced(runStart, i - runStart));
            if (!run)
                return std::nullopt;
            text += *run;
            text += QChar(extra);
            runStart = ++i;
            continue;
        }
        // A lead byte takes its trail byte along, because a trail can be 0x80 or 0xA0: 83 80 is
        // one character, not a lead and a backslash.
        i += isShiftJisLead(byte) ? 2 : 1;
    }
    const auto run = decodeShiftJisRun(bytes.sliced(std::min(runStart, bytes.size())));
    if (!run)
        return std::nullopt;
    return text + *run;
}

} // namespace

std::optional<QString> decodeClassicText(QByteArrayView bytes, ClassicEncoding encoding) {
    return encoding == ClassicEncoding::MacJapanese ? decodeMacJapanese(bytes) : decodeMacRoman(bytes);
}

std::optional<QString> decodePascalString(QByteArrayView field, ClassicEncoding encoding) {
    if (field.isEmpty())
        return std::nullopt;
    const auto length = static_cast<unsigned char>(field[0]);
    // The length byte is part of the field, so a 64-byte field takes lengths up to 63 and 64 is
    // refused.
    if (length >= field.size())
        return std::nullopt;
    return decodeClassicText(field.sliced(1, length), encoding);
}

} // namespace hrl
