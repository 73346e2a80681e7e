/*
 * Checks two resources, the logo bitmap and the release notes. The logo is looked at twice: as raw
 * bytes, where single header values are read at fixed offsets, and decoded by QImage, where the
 * colours of pixels count. The notes are split into lines, which are compared partly word for word
 * and partly by shape. Each test loads its resource afresh, so they share no state and can run in
 * any order.
 */
#include "resources/resources.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace teilomat::resources {
namespace {

// A file that does not open is reported here without ending the test; the caller then gets an
// empty array and has to check the size itself.
QByteArray logoBytes()
{
    QFile file(QString::fromLatin1(LogoPath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Reads a T stored low byte first, whatever the byte order of the machine. The range is not
// checked, so the caller must make sure that offset + sizeof(T) lies within the array.
template <typename T>
T field(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

TEST(LogoTest, IsAnUncompressed8BitWindowsBitmapWithFullPalette)
{
    const QByteArray bmp = logoBytes();
    // The two headers take 14 + 40 = 54 bytes. The last field read below ends at byte 50, so a
    // shorter array has to end the test here.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(field<quint32>(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(field<quint32>(bmp, 14), 40u);          // BITMAPINFOHEADER
    EXPECT_EQ(field<qint32>(bmp, 18), 335);           // width
    EXPECT_EQ(std::abs(field<qint32>(bmp, 22)), 194); // height (either row order)
    EXPECT_EQ(field<quint16>(bmp, 26), 1);            // planes
    EXPECT_EQ(field<quint16>(bmp, 28), 8);            // bits per pixel
    EXPECT_EQ(field<quint32>(bmp, 30), 0u);           // BI_RGB
    EXPECT_EQ(field<qint32>(bmp, 38), 3780);          // pixels per metre, across
    EXPECT_EQ(field<qint32>(bmp, 42), 3780);          // and down
    const quint32 coloursUsed = field<quint32>(bmp, 46);
    // With 8 bits per pixel, 0 stands for the full 256 colours, so both values describe the same
    // palette.
    EXPECT_TRUE(coloursUsed == 0 || coloursUsed == 256) << coloursUsed;
    // 256 palette entries of 4 bytes lie between the headers and the pixels.
    EXPECT_EQ(field<quint32>(bmp, 10), 14u + 40u + 256u * 4u);
    // Rows are padded to a multiple of 4 bytes: 338 / 4 = 84 in integers, times 4 is 336. The
    // whole file is then 1078 + 336 * 194 = 66262 bytes.
    const quint32 stride = (335 + 3) / 4 * 4;
    EXPECT_EQ(quint32(bmp.size()), field<quint32>(bmp, 10) + stride * 194);
}

TEST(LogoTest, HasAWhiteBackgroundAndAPlainWhiteStripUnderTheEyes)
{
    const QImage logo(QString::fromLatin1(LogoPath));
    // An image that failed to load has no pixels and stops here, before any are asked for.
    ASSERT_EQ(logo.size(), QSize(335, 194));
    const QColor white(255, 255, 255);
    for (int y = 0; y <= 49; ++y)
        for (int x = 136; x <= 225; ++x)
            ASSERT_EQ(logo.pixelColor(x, y), white) << x << ", " << y;
    EXPECT_EQ(logo.pixelColor(0, 0), white);
    EXPECT_EQ(logo.pixelColor(334, 193), white);

    // The picture is more than its background.
    int coloured = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            coloured += logo.pixelColor(x, y) != white;
    EXPECT_GT(coloured, 1000);
}

TEST(ReleaseNotesTest, Has48LinesWithTheFixedOnesVerbatim)
{
    const QStringList lines = releaseNotes().split(u'\n');
    // A line break at the very end would give a 49th, empty entry. The exact count also keeps the
    // indices below in range.
    ASSERT_EQ(lines.size(), 48);
    struct Line {
        int number;
        const char* text;
    };
    const Line fixed[] = {
        {1, "Norwel Teilomat"},
        {2, "=================="},
        {3, ""},
        {4, "Tool zum Splitten von großen Dateien in Dateiblöcke, die auf"},
        {5, "eine Diskette passen. Anschließend können die Dateiblöcke"},
        {6, "über \"Merge\" wieder zur einer Datei verbunden werden."},
        {7, ""},
        {8, "Teilomat VERSION 1.2"},
        {9, "==================="},
        {10, ""},
        {12, "  Achtung: Auch die Initilisierungsdatei hat sich"},
        {14, "- Korrigierter Sicherheitsmodus (hängt sich beim Mergen"},
        {15, "  und löschen der Quelldateien nicht mehr auf)."},
        {16, "- Beim Mergen von nicht mit Teilomat geteilten Dateien"},
        {17, "  wird die Dateiendung der ersten Mergedatei verwendet"},
        {18, "  (statt gar keine zu vergeben. Werden also z.B. mehre"},
        {19, "  MPG-Dateien verbunden, beliebt die neue Datei eine"},
        {20, "  MPG-Datei)."},
        {21, "- Dateien können direkt in Teilomat umbenannt werden."},
        {22, "- Dateien können direkt aus Teilomat ausgeführt werden."},
        {23, "- Neben nur zu splittenden Datein können nun auch alle"},
        {24, "  mit Teilomat geteilten Dateien und \"Alle Dateien\" im"},
        {25, "  Dateifenster selektiert werden."},
        {26, "- Ist eine selektierte Datei blockiert (weil sie z.B."},
        {27, "  von einem anderen Programmgerade verwendet wird),"},
        {28, "  stürzt Teilomat nicht mehr mit einer Fehlermeldung"},
        {29, "  ab."},
        {30, "- Die Buttons reagieren nun etwas \"intelligenter\","},
        {31, "  sind z.B. nur aktiv, wenn eine Auktion darauf"},
        {32, "  auch Erfolg haben kann."},
        {33, "- Das Selektionsfenster ist breiter geworden, damit"},
        {34, "  Dateien mit langen Dateinamen besser identifiziert"},
        {35, "  werden können."},
        {36, ""},
        {37, "Have fun!"},
        {38, ""},
        {39, "KONTAKT:"},
        {40, "-----------------"},
        {45, ""},
        {46, " "},
        {47, " "},
        {48, " "},
    };
    for (const Line& line : fixed)
        EXPECT_EQ(lines[line.number - 1], QString::fromUtf8(line.text)) << "line " << line.number;

    // The lines described in words.
    EXPECT_TRUE(lines[10].startsWith(QLatin1String("- ")));
    EXPECT_EQ(lines[10].count(u'"'), 4);
    EXPECT_TRUE(lines[12].startsWith(QLatin1String("  ")));
    EXPECT_TRUE(lines[12].contains(QLatin1String("\"teilomat.ini\"")));
    EXPECT_EQ(lines[12].count(u'"'), 4);
    const char* contactLabels[] = {"- EMail:", "- Web:", "- Autor-EMail: ", "- Autor-Web:"};
    for (int i = 0; i < 4; ++i) {
        const QString& line = lines[40 + i];
        EXPECT_TRUE(line.startsWith(QLatin1String(contactLabels[i]))) << line.toStdString();
        // The label takes 15 characters with its blanks; the value follows.
        EXPECT_EQ(line.at(14), u' ') << line.toStdString();
        EXPECT_NE(line.at(15), u' ') << line.toStdString();
    }
    EXPECT_TRUE(lines[41].endsWith(u')'));

    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    EXPECT_EQ(longest, 60);
}

} // namespace
} // namespace teilomat::resources
