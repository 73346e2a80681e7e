#include "platform/filename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace teilomat {
namespace {

QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

struct NameCase {
    QByteArray bytes;
    QString decoded;
};

TEST(FileName, DecodesValidUtf8AsItIsAndEveryOtherByteAsItsEscape)
{
    const NameCase cases[] = {
        {"", u""_qs},
        {"Video.mpg", u"Video.mpg"_qs},
        {"\xC3\x96lkanne \xE2\x82\xAC", u"Ölkanne €"_qs},
        {"M\xFCll.bin", u"M"_qs + QChar(0xDCFC) + u"ll.bin"_qs},
        {"x\xFF.txt", u"x"_qs + QChar(0xDCFF) + u".txt"_qs},
        // The replacement character itself is a valid name character.
        {"x\xEF\xBF\xBD.txt", u"x\uFFFD.txt"_qs},
        {"\x80", units({0xDC80})},
        // A sequence cut short, or broken by a byte that cannot continue it.
        {"\xC3", units({0xDCC3})},
        {"\xC3(", units({0xDCC3, u'('})},
        {"\xE2\x82", units({0xDCE2, 0xDC82})},
        {"\xF0\x9F\x98", units({0xDCF0, 0xDC9F, 0xDC98})},
        // Overlong forms of "/", which must never turn into a separator.
        {"\xC0\xAF", units({0xDCC0, 0xDCAF})},
        {"\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF})},
        {"\xF0\x80\x80\xAF", units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        {"\xC1\xBF", units({0xDCC1, 0xDCBF})},
        {"\xC2\x80", units({0x0080})},
        {"\xE0\xA0\x80", units({0x0800})},
        {"\xF0\x90\x80\x80", units({0xD800, 0xDC00})},
        // Encoded surrogates, the escape U+DCFC's own form included.
        {"\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"\xED\xB3\xBC", units({0xDCED, 0xDCB3, 0xDCBC})},
        {"\xED\x9F\xBF", units({0xD7FF})},
        {"\xEE\x80\x80", units({0xE000})},
        // The last code point, and beyond it.
        {"\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},
        {"\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"\xF5\x80\x80\x80", units({0xDCF5, 0xDC80, 0xDC80, 0xDC80})},
        {"\xF8\x88\x80\x80\x80", units({0xDCF8, 0xDC88, 0xDC80, 0xDC80, 0xDC80})},
        {"\xF0\x9F\x98\x80!", u"😀!"_qs},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(decodeFileName(c.bytes), c.decoded) << hex(c.bytes);
        EXPECT_EQ(hex(encodeFileName(c.decoded)), hex(c.bytes));
    }
}

TEST(FileName, SurrogatesThatNoByteGivesBecomeTheReplacementCharacter)
{
    const QByteArray replacement("\xEF\xBF\xBD");
    EXPECT_EQ(hex(encodeFileName(units({u'a', 0xD800}))), hex("a" + replacement));
    EXPECT_EQ(hex(encodeFileName(units({0xD800, u'a'}))), hex(replacement + "a"));
    // U+DC2F would stand for "/", U+DC00 for the end of the name.
    EXPECT_EQ(hex(encodeFileName(units({0xDC2F, 0xDC00}))), hex(replacement + replacement));
    EXPECT_EQ(hex(encodeFileName(units({0xDBFF, 0xDFFF}))), hex("\xF4\x8F\xBF\xBF"));
}

// Checks one byte string: it comes back byte for byte, and decodes as Qt
// decodes it when it is valid UTF-8, with an escape when it is not.
void expectLossless(const QByteArray& bytes)
{
    const QString decoded = decodeFileName(bytes);
    ASSERT_EQ(hex(encodeFileName(decoded)), hex(bytes));
    const bool escaped = std::any_of(decoded.begin(), decoded.end(),
                                     [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; });
    if (QByteArrayView(bytes).isValidUtf8())
        ASSERT_EQ(decoded, QString::fromUtf8(bytes)) << hex(bytes);
    else
        ASSERT_TRUE(escaped) << hex(bytes);
}

TEST(FileName, EveryShortByteStringComesBackUnchanged)
{
    for (int first = 0; first < 256; ++first) {
        expectLossless(QByteArray(1, char(first)));
        for (int second = 0; second < 256; ++second) {
            const char pair[] = {char(first), char(second)};
            expectLossless(QByteArray(pair, 2));
        }
    }
}

TEST(FileName, EveryStringOfBoundaryBytesUpToFourComesBackUnchanged)
{
    // The bytes where the rules of UTF-8 change: ASCII, continuation
    // ranges, leads of overlong, surrogate and too-large forms.
    const std::vector<unsigned char> boundary{0x00, 0x2F, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                              0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    for (unsigned char a : boundary)
        for (unsigned char b : boundary)
            for (unsigned char c : boundary) {
                const char three[] = {char(a), char(b), char(c)};
                expectLossless(QByteArray(three, 3));
                for (unsigned char d : boundary) {
                    const char four[] = {char(a), char(b), char(c), char(d)};
                    expectLossless(QByteArray(four, 4));
                }
            }
}

// Long names built from pieces that are likely to meet in real names: ASCII,
// whole UTF-8 sequences of every length, sequences cut short, stray bytes.
QByteArray randomName(std::mt19937& generator)
{
    const auto pick = [&](int below) { return int(generator() % unsigned(below)); };
    QByteArray name;
    const int pieces = 1 + pick(12);
    for (int i = 0; i < pieces; ++i) {
        switch (pick(4)) {
        case 0:
            name += char(0x20 + pick(0x5F));
            break;
        case 1: {
            char32_t codePoint = char32_t(pick(0x110000));
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                codePoint = 0xFFFD;
            const QByteArray whole = QString::fromUcs4(&codePoint, 1).toUtf8();
            name += pick(4) == 0 ? whole.left(whole.size() - 1) : whole;
            break;
        }
        default:
            name += char(0x80 + pick(0x80));
            break;
        }
    }
    return name;
}

TEST(FileName, RandomLongerNamesComeBackUnchanged)
{
    std::mt19937 generator(8);
    for (int i = 0; i < 200000; ++i)
        expectLossless(randomName(generator));
}

TEST(FileName, CaseConversionKeepsTheEscapedBytes)
{
    const QChar u = QChar(0xDCFC); // the byte 0xFC of a Latin-1 "ü"
    const QChar a = QChar(0xDCC4); // the byte 0xC4 of a Latin-1 "Ä"
    const struct {
        QString name;
        QString lower;
        QString folded;
    } cases[] = {
        {u"M"_qs + u + u"LL.BIN"_qs, u"m"_qs + u + u"ll.bin"_qs, u"m"_qs + u + u"ll.bin"_qs},
        {QString(a) + u"ÄRGER.S01"_qs + a, QString(a) + u"ärger.s01"_qs + a, QString(a) + u"ärger.s01"_qs + a},
        {u"STRASSE-😀.TXT"_qs, u"strasse-😀.txt"_qs, u"strasse-😀.txt"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lowerCasedName(c.name), c.lower);
        EXPECT_EQ(caseFoldedName(c.name), c.folded);
    }
}

} // namespace
} // namespace teilomat
