#include "cli/commandline.h"
#include "cli/sizetext.h"
#include "cli/usage.h"
#include "cli/usageerror.h"

#include "blockfiles/blocksize.h"

#include "support/testkit.h"

#include <gtest/gtest.h>

#include <optional>

namespace teilomat {
namespace {

using namespace testkit;

TEST(SizeTextTest, BytesUnitsAndNames)
{
    constexpr std::int64_t GiB = std::int64_t(1) << 30;
    const struct {
        const char* text;
        std::int64_t size;
    } cases[] = {
        {"1457644", 1457644},
        {"1025", 1025},
        {"0001025", 1025},
        {"2K", 2048},
        {"100M", 104857600},
        {"100m", 104857600},
        {"100MiB", 104857600},
        {"100mib", 104857600},
        {"25MB", 25000000},
        {"25mb", 25000000},
        {"25Mb", 25000000},
        {"2KB", 2000},
        {"1G", GiB},
        {"2GB", 2000000000},
        {"2147483647", 2147483647},
        // Beyond the window's 32 bits, up to the largest file.
        {"2G", 2 * GiB},
        {"2GiB", 2 * GiB},
        {"2097153K", 2 * GiB + 1024},
        {"4G", 4 * GiB},
        {"100T", 100 * 1024 * GiB},
        {"3TB", 3'000'000'000'000},
        {"2PiB", std::int64_t(2) << 50},
        {"7E", std::int64_t(7) << 60},
        {"9223372036854775807", INT64_MAX},
        {"00009223372036854775807", INT64_MAX},
        // The named sizes, in any case.
        {"floppy", 1457644},
        {"cd", 734003200},
        {"CD", 734003200},
        {"dvd", 4699012096},
        {"fat32", 4 * GiB},
        {"FAT32", 4 * GiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSizeText(u8(c.text)), c.size) << c.text;
}

// The names give the pieces the media take: a floppy's 1457152 bytes as the
// window, 700 MiB less 1024 for an 80-minute CD-R (737,280,000 bytes), a
// piece that fits a single-layer DVD+R (4,700,372,992 bytes) with its UDF
// file system, and the largest multiple of 1024 a FAT32 file holds (4 GiB
// - 1). --help lists each with its bytes.
TEST(SizeTextTest, NamedSizesFitTheirMedia)
{
    const struct {
        const char* name;
        std::int64_t piece;
        std::int64_t medium; // what the medium holds, bytes
    } cases[] = {
        {"floppy", 1457152, 1474560},
        {"cd", 734002176, 737280000},
        {"dvd", 4699011072, 4700372992},
        {"fat32", 4294966272, (std::int64_t(4) << 30) - 1},
    };
    const QString help = helpText();
    ASSERT_EQ(namedSizes().size(), std::size(cases));
    for (qsizetype i = 0; i < namedSizes().size(); ++i) {
        const NamedSize& named = namedSizes()[i];
        EXPECT_EQ(named.name, u8(cases[i].name));
        EXPECT_EQ(pieceSize(named.blockSize), cases[i].piece) << cases[i].name;
        EXPECT_LE(cases[i].piece, cases[i].medium) << cases[i].name;
        const QString line = QStringLiteral("%1 Bytes, Teile von %2 Bytes").arg(named.blockSize).arg(cases[i].piece);
        EXPECT_TRUE(help.contains(line)) << line.toStdString();
    }
}

TEST(SizeTextTest, RefusesWithAReason)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1024", "Blockgröße 1024 zu klein: mindestens 1025 Bytes"},
        {"1K", "Blockgröße 1K zu klein: mindestens 1025 Bytes"},
        {"1KB", "Blockgröße 1KB zu klein: mindestens 1025 Bytes"},
        {"0", "Blockgröße 0 zu klein: mindestens 1025 Bytes"},
        {"0G", "Blockgröße 0G zu klein: mindestens 1025 Bytes"},
        {"9223372036854775808", "Blockgröße 9223372036854775808 zu groß: höchstens 9223372036854775807 Bytes (8E - 1)"},
        {"8E", "Blockgröße 8E zu groß: höchstens 9223372036854775807 Bytes (8E - 1)"},
        {"8388608P", "Blockgröße 8388608P zu groß: höchstens 9223372036854775807 Bytes (8E - 1)"},
        {"99999999999G", "Blockgröße 99999999999G zu groß: höchstens 9223372036854775807 Bytes (8E - 1)"},
        {"123456789012345678901234567890",
         "Blockgröße 123456789012345678901234567890 zu groß: höchstens 9223372036854775807 Bytes (8E - 1)"},
        {"000000000000000000001500000", nullptr}, // leading zeros do not count as size
        {"1.5M", "'1.5M' ist keine gültige Blockgröße: nur ganze Zahlen, z. B. 1536K statt 1,5M"},
        {"1,5M", "'1,5M' ist keine gültige Blockgröße: nur ganze Zahlen, z. B. 1536K statt 1,5M"},
        {".5G", "'.5G' ist keine gültige Blockgröße: nur ganze Zahlen, z. B. 1536K statt 1,5M"},
        {"abc", "'abc' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"", "'' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"M", "'M' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"100 M", "'100 M' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"+2000", "'+2000' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"$FFFF", "'$FFFF' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"100Q", "'100Q' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"100MBB", "'100MBB' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"1e6", "'1e6' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"dvd9", "'dvd9' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {"١٠٠٠٠", "'١٠٠٠٠' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> message = errorMessageOf<UsageError>([&] { parseSizeText(u8(c.text)); });
        if (c.message)
            EXPECT_EQ(message, u8(c.message)) << c.text;
        else
            EXPECT_EQ(message, std::nullopt) << c.text;
    }
}

TEST(CommandLineTest, OptionsMayStandAnywhere)
{
    using Command = Invocation::Command;
    const struct {
        QStringList arguments;
        Command command;
        QStringList operands;
        bool checksum, verify, force;
        bool incomplete = false;
        const char* output = "";
        bool noVerify = false;
    } cases[] = {
        {{"split", "a.bin"}, Command::Split, {"a.bin"}, false, false, false},
        {{"--checksum", "split", "a.bin", "100M"}, Command::Split, {"a.bin"}, true, false, false},
        {{"split", "a.bin", "--force", "100M", "--checksum"}, Command::Split, {"a.bin"}, true, false, true},
        {{"split", "-checksum", "a.bin"}, Command::Split, {"a.bin"}, true, false, false},
        {{"merge", "x.s0", "--verify", "x.s1"}, Command::Merge, {"x.s0", "x.s1"}, false, true, false},
        {{"--force", "merge", "x.s0"}, Command::Merge, {"x.s0"}, false, false, true},
        {{"merge", "--", "-a.s0", "--force"}, Command::Merge, {"-a.s0", "--force"}, false, false, false},
        {{"merge", "x.s0", "--incomplete", "x.s2"}, Command::Merge, {"x.s0", "x.s2"}, false, false, false, true},
        {{"verify", "x.s0"}, Command::Verify, {"x.s0"}, false, false, false},
        {{"split", "x", "--help", "--bogus"}, Command::Help, {}, false, false, false},
        {{"-h"}, Command::Help, {}, false, false, false},
        {{"merge", "x.s0", "--version"}, Command::Version, {}, false, false, false},
        {{"split", "a.bin", "-o", "/media/stick"},
         Command::Split,
         {"a.bin"},
         false,
         false,
         false,
         false,
         "/media/stick"},
        {{"--output", "ziel.bin", "merge", "x.s0"}, Command::Merge, {"x.s0"}, false, false, false, false, "ziel.bin"},
        {{"merge", "x.s0", "--output=ziel.bin"}, Command::Merge, {"x.s0"}, false, false, false, false, "ziel.bin"},
        {{"merge", "x.s0", "--no-verify"}, Command::Merge, {"x.s0"}, false, false, false, false, "", true},
    };
    for (const auto& c : cases) {
        const Invocation invocation = parseCommandLine(c.arguments);
        const QString label = c.arguments.join(u' ');
        EXPECT_EQ(invocation.command, c.command) << label.toStdString();
        if (c.command == Command::Help || c.command == Command::Version)
            continue;
        EXPECT_EQ(invocation.operands, c.operands) << label.toStdString();
        EXPECT_EQ(invocation.checksum, c.checksum) << label.toStdString();
        EXPECT_EQ(invocation.verify, c.verify) << label.toStdString();
        EXPECT_EQ(invocation.force, c.force) << label.toStdString();
        EXPECT_EQ(invocation.incomplete, c.incomplete) << label.toStdString();
        EXPECT_EQ(invocation.output, u8(c.output)) << label.toStdString();
        EXPECT_EQ(invocation.noVerify, c.noVerify) << label.toStdString();
    }
}

TEST(CommandLineTest, RefusesWhatItCannotRun)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{}, "Befehl fehlt (split, merge, verify oder repair)"},
        {{"--force"}, "Befehl fehlt (split, merge, verify oder repair)"},
        {{"teile", "x"}, "Unbekannter Befehl 'teile' (split, merge, verify oder repair)"},
        {{"split"}, "split: Datei fehlt"},
        {{"split", "a", "1M", "b"}, "split: zu viele Angaben ab 'b'"},
        {{"merge", "--verify"}, "merge: Teildatei fehlt"},
        {{"verify"}, "verify: genau eine Teildatei angeben"},
        {{"verify", "x.s0", "x.s1"}, "verify: genau eine Teildatei angeben"},
        {{"split", "a", "--verify"}, "Option --verify gilt nicht für split"},
        {{"merge", "x.s0", "--checksum"}, "Option --checksum gilt nicht für merge"},
        {{"verify", "x.s0", "--force"}, "Option --force gilt nicht für verify"},
        {{"split", "a", "--incomplete"}, "Option --incomplete gilt nicht für split"},
        {{"merge", "x.s0", "--incomplete"}, "Option --incomplete gilt nur für einzeln genannte Teile"},
        // Echoed as typed, with the way to name a file that begins with "-".
        {{"split", "a", "--kaputt"}, "Unbekannte Option --kaputt (Dateinamen, die mit - beginnen, stehen nach --)"},
        {{"split", "a", "-x"}, "Unbekannte Option -x (Dateinamen, die mit - beginnen, stehen nach --)"},
        {{"split", "-x.bin"}, "Unbekannte Option -x.bin (Dateinamen, die mit - beginnen, stehen nach --)"},
        {{"merge", "--teil.s0=1"}, "Unbekannte Option --teil.s0 (Dateinamen, die mit - beginnen, stehen nach --)"},
        {{"split", "a", "--force=yes"}, "Option --force nimmt keinen Wert"},
        {{"split", "a", "-o"}, "Option -o braucht ein Ziel"},
        {{"merge", "x.s0", "--output"}, "Option --output braucht ein Ziel"},
        {{"merge", "x.s0", "-o", ""}, "Option -o braucht ein Ziel"},
        {{"verify", "x.s0", "-o", "ziel"}, "Option -o gilt nicht für verify"},
        {{"split", "a", "--no-verify"}, "Option --no-verify gilt nicht für split"},
        {{"merge", "x.s0", "--verify", "--no-verify"}, "--verify und --no-verify schließen einander aus"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorMessageOf<UsageError>([&] { parseCommandLine(c.arguments); }), u8(c.message))
            << c.arguments.join(u' ').toStdString();
}

// The forms of the usual tools: short options bundled or with their value
// joined, long ones with "=" or the next argument, -q and -v, and -b beside
// the size after the file.
TEST(CommandLineTest, TheUsualOptionForms)
{
    using Verbosity = Invocation::Verbosity;
    constexpr std::int64_t Floppy = FloppyBlockSize;
    constexpr std::int64_t M100 = 100 * 1024 * 1024;
    constexpr std::int64_t G4 = std::int64_t(4) << 30;
    const struct {
        QStringList arguments;
        std::int64_t blockSize;
        Verbosity verbosity;
        QStringList operands;
        const char* output = "";
    } cases[] = {
        {{"split", "a.bin"}, Floppy, Verbosity::Normal, {"a.bin"}},
        {{"split", "a.bin", "100M"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "-b", "100M", "a.bin"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "-b100M", "a.bin"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "-b=100M", "a.bin"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "--bytes=100M", "a.bin"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "a.bin", "--bytes", "100M"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "a.bin", "--size=100M"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "--size", "fat32", "a.bin"}, G4, Verbosity::Normal, {"a.bin"}},
        {{"split", "-bytes", "100M", "a.bin"}, M100, Verbosity::Normal, {"a.bin"}},
        {{"split", "a.bin", "fat32"}, G4, Verbosity::Normal, {"a.bin"}},
        {{"-qb", "fat32", "split", "a.bin"}, G4, Verbosity::Quiet, {"a.bin"}},
        {{"split", "a.bin", "-qb4G"}, G4, Verbosity::Quiet, {"a.bin"}},
        {{"split", "a.bin", "-q"}, Floppy, Verbosity::Quiet, {"a.bin"}},
        {{"split", "a.bin", "--quiet"}, Floppy, Verbosity::Quiet, {"a.bin"}},
        {{"split", "a.bin", "-v", "-v"}, Floppy, Verbosity::Verbose, {"a.bin"}},
        {{"merge", "x.s0", "--verbose"}, Floppy, Verbosity::Verbose, {"x.s0"}},
        {{"verify", "-v", "x.s0"}, Floppy, Verbosity::Verbose, {"x.s0"}},
        {{"verify", "x.s0", "-q"}, Floppy, Verbosity::Quiet, {"x.s0"}},
        {{"merge", "x.s0", "-vo", "ziel.bin"}, Floppy, Verbosity::Verbose, {"x.s0"}, "ziel.bin"},
        {{"merge", "x.s0", "-oziel.bin"}, Floppy, Verbosity::Normal, {"x.s0"}, "ziel.bin"},
        {{"merge", "x.s0", "--output", "ziel.bin"}, Floppy, Verbosity::Normal, {"x.s0"}, "ziel.bin"},
        // A value is the next argument, whatever it looks like.
        {{"merge", "x.s0", "-o", "-"}, Floppy, Verbosity::Normal, {"x.s0"}, "-"},
        {{"merge", "x.s0", "-o", "-q"}, Floppy, Verbosity::Normal, {"x.s0"}, "-q"},
        {{"merge", "x.s0", "--output", "-v"}, Floppy, Verbosity::Normal, {"x.s0"}, "-v"},
        // After "--", nothing is an option.
        {{"split", "--", "-b100M"}, Floppy, Verbosity::Normal, {"-b100M"}},
        {{"merge", "--", "-qv", "-h"}, Floppy, Verbosity::Normal, {"-qv", "-h"}},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.join(u' ').toStdString();
        const Invocation invocation = parseCommandLine(c.arguments);
        EXPECT_EQ(invocation.blockSize, c.blockSize) << label;
        EXPECT_EQ(invocation.verbosity, c.verbosity) << label;
        EXPECT_EQ(invocation.operands, c.operands) << label;
        EXPECT_EQ(invocation.output, u8(c.output)) << label;
    }

    using Command = Invocation::Command;
    const struct {
        QStringList arguments;
        Command command;
    } alone[] = {
        {{"-V"}, Command::Version},
        {{"split", "a.bin", "-qV"}, Command::Version},
        {{"-qh"}, Command::Help},
        {{"merge", "x.s0", "-V", "--help"}, Command::Help},
        {{"-help"}, Command::Help},
        {{"verify", "x.s0", "--version"}, Command::Version},
        {{"merge", "--", "-h"}, Command::Merge},
    };
    for (const auto& c : alone)
        EXPECT_EQ(parseCommandLine(c.arguments).command, c.command) << c.arguments.join(u' ').toStdString();
}

// "-" as split's file is standard input, whose pieces --name names; it
// stays "-" after "--" as well.
TEST(CommandLineTest, SplitOfStandardInputTakesItsName)
{
    constexpr std::int64_t M700 = 700 * 1024 * 1024;
    const struct {
        QStringList arguments;
        std::int64_t blockSize;
        const char* name;
    } cases[] = {
        {{"split", "-", "700M", "--name", "backup.tar", "-o", "/media/stick"}, M700, "backup.tar"},
        {{"split", "--name=backup.tar", "-", "-b", "700M"}, M700, "backup.tar"},
        {{"split", "-", "--name", "-v"}, FloppyBlockSize, "-v"},
        {{"split", "--name", "README", "--", "-"}, FloppyBlockSize, "README"},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.join(u' ').toStdString();
        const Invocation invocation = parseCommandLine(c.arguments);
        EXPECT_EQ(invocation.command, Invocation::Command::Split) << label;
        EXPECT_EQ(invocation.operands, QStringList{u8("-")}) << label;
        EXPECT_EQ(invocation.blockSize, c.blockSize) << label;
        EXPECT_EQ(invocation.name, u8(c.name)) << label;
    }

    const struct {
        QStringList arguments;
        const char* message;
    } refused[] = {
        {{"split", "-", "1M"}, "split -: --name fehlt, der Name, nach dem die Teile heißen"},
        {{"split", "a.bin", "--name", "b.bin"}, "Option --name gilt nur für split - (die Standardeingabe)"},
        {{"split", "-", "--name"}, "Option --name braucht einen Namen"},
        {{"split", "-", "--name="}, "--name '' ist kein Dateiname (ohne /)"},
        {{"split", "-", "--name", "a/b.tar"}, "--name 'a/b.tar' ist kein Dateiname (ohne /)"},
        {{"split", "-", "--name", ".."}, "--name '..' ist kein Dateiname (ohne /)"},
        {{"merge", "x.s0", "--name", "x"}, "Option --name gilt nicht für merge"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(errorMessageOf<UsageError>([&] { parseCommandLine(c.arguments); }), u8(c.message))
            << c.arguments.join(u' ').toStdString();
}

TEST(CommandLineTest, RefusesWrongUsualForms)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"split", "a", "-b"}, "Option -b braucht eine Größe"},
        {{"split", "a", "--bytes"}, "Option --bytes braucht eine Größe"},
        {{"split", "a", "-qb"}, "Option -b braucht eine Größe"},
        {{"split", "a", "-qo"}, "Option -o braucht ein Ziel"},
        {{"split", "a", "1M", "-b", "2M"}, "split: zwei Blockgrößen, '1M' und -b 2M"},
        {{"split", "a", "--size=1G", "-b", "2M"}, "split: zwei Blockgrößen, -b 2M und --size=1G"},
        {{"split", "a", "1M", "--size", "2M"}, "split: zwei Blockgrößen, '1M' und --size=2M"},
        {{"merge", "x.s0", "--size=1G"}, "Option --size gilt nicht für merge"},
        {{"split", "a", "-b", "abc"}, "'abc' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {{"split", "a", "--bytes="}, "'' ist keine gültige Blockgröße (z. B. 1457644, 100M, 25MB, 4G, dvd)"},
        {{"split", "a", "-b", "1K"}, "Blockgröße 1K zu klein: mindestens 1025 Bytes"},
        {{"merge", "x.s0", "-b", "1M"}, "Option -b gilt nicht für merge"},
        {{"verify", "x.s0", "--bytes=1M"}, "Option -b gilt nicht für verify"},
        {{"verify", "x.s0", "-q", "-v"}, "--quiet und --verbose schließen einander aus"},
        {{"merge", "x.s0", "-qv"}, "--quiet und --verbose schließen einander aus"},
        {{"split", "a", "-qz"}, "Unbekannte Option -qz (Dateinamen, die mit - beginnen, stehen nach --)"},
        {{"split", "a", "--quiet=ja"}, "Option --quiet nimmt keinen Wert"},
        {{"split", "a", "-q=ja"}, "Option -q nimmt keinen Wert"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorMessageOf<UsageError>([&] { parseCommandLine(c.arguments); }), u8(c.message))
            << c.arguments.join(u' ').toStdString();
}

TEST(CommandLineTest, HelpNamesTheCommandsOptionsSizesAndExitStatuses)
{
    const QString help = helpText();
    // Words, wherever the lines break.
    const QString words = help.simplified();
    for (const char* part :
         {"split DATEI [GRÖSSE] [-b GRÖSSE] [--checksum] [--recovery N] [-o ZIEL] [--name NAME] [--force] [-q] [-v]",
          // A stream is read once, sized at its end.
          "DATEI - liest die Standardeingabe", "ist es voll, verschwindet alles wieder",
          // What has left a stream stays.
          "Was dort hinausgegangen ist, lässt sich nicht zurücknehmen",
          "Stimmt eines nicht, endet der Lauf mit Status 3 nach den geprüften Teilen davor",
          "merge TEIL... [-o ZIEL] [--verify] [--no-verify] [--incomplete] [--as-named] [--force] [-q] [-v]",
          "--as-named (merge) fügt genau die genannten Dateien in der angegebenen Reihenfolge zusammen",
          "verify TEIL [-q] [-v]", "--help | --version", "--incomplete (merge) trotzdem zusammenfügen",
          "K, M, G, T, P, E (auch KiB, MiB, GiB, TiB, PiB, EiB) zählen 1024", "KB, MB, GB, TB, PB, EB zählen 1000",
          "Exit-Status:", "130 abgebrochen mit Strg+C (SIGINT)", "143 abgebrochen mit SIGTERM",
          // What -b means, against the exact piece size of other tools.
          "ist also 1 bis 1024 Bytes kleiner",
          "jedes Teil außer dem letzten hält das größte Vielfache von 1024 Bytes unter GRÖSSE",
          "-q, --quiet still: kein Fortschritt und keine Zeile über den Erfolg",
          "-v, --verbose gesprächig: eine Zeile auf der Standardfehlerausgabe für jedes Teil",
          // What --force costs: room for both files, and other links keep the old one.
          "bis dahin braucht sie Platz neben der neuen", "Andere harte Links der alten Datei behalten den alten Inhalt",
          // --force as root keeps the owner; the room counts blocks; flushing waits for the medium.
          "mit ihren Zugriffsrechten und (für root) ihrem Besitzer und ihrer Gruppe",
          "genug freien Platz hat, in ganzen Blöcken seines Dateisystems gezählt",
          "das Programm wartet am Ende, bis der Datenträger sie hält",
          // Every scheme of other tools, and when a later piece stands for its set.
          "Auch die Sätze anderer Programme werden erkannt: urlaub.mkv.001", "xaa, xab oder x00, x01 (auch ab x01",
          "x89, x9000 oder xyz, xzaaa", "und big.bin.aa oder big.bin.00 und folgende, die big.bin ergeben",
          "Ein späteres Teil (xab, x05) steht für seinen Satz nur, wenn das erste daneben liegt",
          // The PAR2 files: merge rebuilds beside nothing, verify tells, only repair writes.
          "fehlende oder beschädigte Teile stellt merge im Speicher oder in seinen verborgenen Dateien wieder her",
          "wieder her; neben die Teile schreibt es nichts",
          "Liegen PAR2-Dateien des Satzes daneben (<Stamm>.par2 und seine Bände), prüft es die Teile auch mit ihnen",
          "Eingaben werden nur gelesen, nie geschrieben (allein repair schreibt wiederhergestellte Teile",
          "3 der Satz ist nicht ganz: ein Teil fehlt, ist zu kurz, zu lang, leer oder beschädigt oder hat eine",
          "falsche Prüfsumme (verify: ob sich der Satz aus seinen PAR2-Dateien wiederherstellen lässt oder nicht;",
          "oder nicht; merge und repair: er lässt sich nicht wiederherstellen)"})
        EXPECT_TRUE(words.contains(u8(part))) << part;
    // The layout: items under their headings, their words indented, the
    // examples as typed.
    for (const char* part : {"\nExit-Status:\n  0     alles in Ordnung\n  1     Fehler",
                             "\n  -b, --bytes=GRÖSSE  (split)\n        die Blockgröße",
                             "\n          sha256sum -c --ignore-missing Video-mpg.sha256\n",
                             "\n  fat32\n        4294967296 Bytes, Teile von 4294966272 Bytes",
                             "\n    teilomat-cli split urlaub.mkv cd --recovery 5\n    par2 verify urlaub-mkv.par2\n",
                             "\n    par2 verify urlaub-mkv.par2\n    par2 repair urlaub-mkv.par2\n",
                             "\n    teilomat-cli repair urlaub-mkv.s0\n    teilomat-cli verify urlaub-mkv.s0\n"})
        EXPECT_TRUE(help.contains(u8(part))) << part;
    for (const QString& line : help.split(u'\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();
    // The synopsis breaks between options, never within one.
    for (const QString& line : help.section(u8("\n\n"), 0, 0).split(u'\n'))
        EXPECT_EQ(line.count(u'['), line.count(u']')) << line.toStdString();
    // Every option of the table, and nothing of the manual page alone.
    for (const CommandLineOption& option : commandLineOptions())
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + optionForms(option))) << option.longName.toStdString();
    EXPECT_FALSE(help.contains(u8("Siehe auch")));
}

} // namespace
} // namespace teilomat
