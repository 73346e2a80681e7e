#include "sizetext.h"

#include "usageerror.h"

#include "blockfiles/blocksize.h"

#include <QRegularExpression>

#include <limits>

namespace teilomat {
namespace {

constexpr std::int64_t Kibi = 1024;
constexpr std::int64_t Kilo = 1000;
constexpr std::int64_t LargestBlockSize = std::numeric_limits<std::int32_t>::max();
// 2G, one byte above the limit, still gives the limit's pieces.
constexpr std::int64_t LargestSize = LargestBlockSize + 1;

std::int64_t unitFactor(const QString& unit)
{
    const QString lower = unit.toLower();
    if (lower.isEmpty())
        return 1;
    const qsizetype power = QStringLiteral("kmg").indexOf(lower[0]) + 1;
    const bool decimal = lower.size() == 2; // "kb", "mb", "gb"; "kib" has three letters
    std::int64_t factor = 1;
    for (qsizetype i = 0; i < power; ++i)
        factor *= decimal ? Kilo : Kibi;
    return factor;
}

// The digits without their leading zeros; "0" for zeros only.
QStringView significantDigits(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

UsageError notASize(const QString& text)
{
    return UsageError(QStringLiteral("'%1' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 2G)").arg(text));
}

} // namespace

std::int32_t ParseSizeText(const QString& text)
{
    static const QRegularExpression sizePattern(QStringLiteral("^([0-9]+)(|[kmg]|[kmg]b|[kmg]ib)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fractionPattern(QStringLiteral("^[0-9]*[.,][0-9]+([kmg]|[kmg]b|[kmg]ib)?$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sizePattern.match(text);
    if (!match.hasMatch()) {
        if (fractionPattern.match(text).hasMatch())
            throw UsageError(
                QStringLiteral("'%1' ist keine gültige Blockgröße: nur ganze Zahlen, z. B. 1536K statt 1,5M")
                    .arg(text));
        throw notASize(text);
    }
    // Beyond eleven significant digits even bytes are above the limit; up
    // to there the number fits 64 bits, and only the product can overflow.
    const QStringView digits = significantDigits(match.capturedView(1));
    std::int64_t size = 0;
    if (digits.size() > 11 || __builtin_mul_overflow(digits.toLongLong(), unitFactor(match.captured(2)), &size))
        size = LargestSize + 1;
    if (size < SmallestBlockSize)
        throw UsageError(
            QStringLiteral("Blockgröße %1 zu klein: mindestens %2 Bytes").arg(text).arg(SmallestBlockSize));
    if (size > LargestSize)
        throw UsageError(QStringLiteral("Blockgröße %1 zu groß: höchstens 2G (2147483647 Bytes)").arg(text));
    return static_cast<std::int32_t>(std::min(size, LargestBlockSize));
}

} // namespace teilomat
