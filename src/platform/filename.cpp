#include "filename.h"

#include <algorithm>

namespace teilomat {
namespace {

// A byte outside every valid sequence stands as U+DC00 + byte; only bytes
// from 0x80 on can be such bytes, so the escapes run from U+DC80 to U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid, shortest-form UTF-8 sequence at the start of the
// bytes, or 0 when they do not start with one.
qsizetype validSequenceLength(const unsigned char* bytes, qsizetype available)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // For some leads the second byte's range is narrower: what lies outside
    // it would be overlong (E0, F0), an encoded surrogate (ED) or beyond
    // U+10FFFF (F4). C0, C1 and F5 to FF only ever start such sequences.
    qsizetype length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return 0;
    }
    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (!isContinuation(bytes[i]))
            return 0;
    return length;
}

char32_t codePointOf(const unsigned char* bytes, qsizetype length)
{
    static constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = bytes[0] & LeadBits[length];
    for (qsizetype i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    return codePoint;
}

void appendUtf8(QByteArray& bytes, char32_t codePoint)
{
    if (codePoint < 0x80) {
        bytes.append(char(codePoint));
    } else if (codePoint < 0x800) {
        bytes.append(char(0xC0 | (codePoint >> 6)));
        bytes.append(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        bytes.append(char(0xE0 | (codePoint >> 12)));
        bytes.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.append(char(0x80 | (codePoint & 0x3F)));
    } else {
        bytes.append(char(0xF0 | (codePoint >> 18)));
        bytes.append(char(0x80 | ((codePoint >> 12) & 0x3F)));
        bytes.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
        bytes.append(char(0x80 | (codePoint & 0x3F)));
    }
}

bool isLoneSurrogateAt(const QString& text, qsizetype i)
{
    const QChar unit = text[i];
    if (unit.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (unit.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// Converts the runs between lone surrogates and keeps the surrogates; a
// run never splits a surrogate pair.
template <typename Convert>
QString convertAroundLoneSurrogates(const QString& name, Convert convert)
{
    QString result;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isLoneSurrogateAt(name, i))
            continue;
        result += convert(name.mid(runStart, i - runStart));
        result += name[i];
        runStart = i + 1;
    }
    if (runStart == 0)
        return convert(name);
    result += convert(name.mid(runStart));
    return result;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // No byte gives more than one UTF-16 unit.
    QString name(size, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(name.data());
    char16_t* out = begin;
    for (qsizetype i = 0; i < size;) {
        const qsizetype length = validSequenceLength(data + i, size - i);
        if (length == 0) {
            *out++ = char16_t(EscapeBase + data[i]);
            ++i;
            continue;
        }
        const char32_t codePoint = codePointOf(data + i, length);
        if (QChar::requiresSurrogates(codePoint)) {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
        } else {
            *out++ = char16_t(codePoint);
        }
        i += length;
    }
    name.truncate(out - begin);
    return name;
}

QByteArray encodeFileName(QStringView name)
{
    // Nearly every name holds no surrogate at all; Qt's own encoder is then
    // exact and much faster than the loop below.
    if (std::none_of(name.begin(), name.end(), [](QChar unit) { return unit.isSurrogate(); }))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[++i].unicode()));
        } else if (unit >= FirstEscape && unit <= LastEscape) {
            bytes.append(char(unit - EscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString lowerCasedName(const QString& name)
{
    return convertAroundLoneSurrogates(name, [](const QString& run) { return run.toLower(); });
}

QString caseFoldedName(const QString& name)
{
    return convertAroundLoneSurrogates(name, [](const QString& run) { return run.toCaseFolded(); });
}

} // namespace teilomat
