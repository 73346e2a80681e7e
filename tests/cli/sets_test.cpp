// Which files merge joins and verify holds whole: the checksum file beside
// a set has the word on its members and sums, named pieces are joined in
// counter order and never twice, a set is whole only when nothing shows
// that pieces must follow, and the piece sets of other tools are found
// from any piece beside their first (from any at all, where a "." stands
// before three digits). The joined file gets the name the checksum file
// gives the whole file.

#include "clirun.h"

#include "checksums/sha256.h"
#include "cli/exitstatus.h"
#include "platform/filename.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::Result;

// A source of 5000 bytes cut with block size 2048: v-bin.s0 to v-bin.s4,
// 1024 bytes each, the last 904.
const QStringList Pieces = {"v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"};

class CommandSetTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        source_ = randomBytes(5000, 11);
    }

    Result run(const QStringList& arguments) { return clitest::runCommandLine(arguments); }

    // The set of the source beside nothing else: the pieces, with or
    // without their checksum file.
    void laySet(bool checksum)
    {
        for (const QString& name : filesInCurrentDirectory())
            QFile::remove(name);
        writeFile(u8("v.bin"), source_);
        QStringList split{"split", "v.bin", "2K"};
        if (checksum)
            split.append(u8("--checksum"));
        ASSERT_EQ(run(split).status, exitstatus::Success);
        ASSERT_TRUE(QFile::remove(u8("v.bin")));
    }

    // The checksum file with its lines changed.
    static void editChecksumFile(const std::function<void(QList<QByteArray>&)>& edit)
    {
        QList<QByteArray> lines = readFile(u8("v-bin.sha256")).split('\n');
        edit(lines);
        writeFile(u8("v-bin.sha256"), lines.join('\n'));
    }

    QByteArray source_;
};

// The checksum file beside a set is used whenever it is there: for its
// members always, for its sums unless --no-verify; and --verify that cannot
// check joins nothing.
TEST_F(CommandSetTest, TheChecksumFileIsUsedWheneverItIsThere)
{
    const auto damageThird = [] {
        QByteArray third = readFile(u8("v-bin.s2"));
        third[100] = char(third[100] ^ 0x20);
        writeFile(u8("v-bin.s2"), third);
    };
    const auto removeLast = [] { QFile::remove(u8("v-bin.s4")); };
    const struct {
        const char* label;
        bool checksumFile;
        std::function<void()> change;
        QStringList arguments;
        int status;
        const char* err;
        bool joined; // v.bin written, of the pieces present
    } cases[] = {
        {"a changed piece",
         true,
         damageThird,
         {"merge", "v-bin.s0"},
         exitstatus::NotWhole,
         "teilomat-cli: Prüfsumme von v-bin.s2 stimmt nicht\nteilomat-cli: v.bin: nichts geschrieben\n",
         false},
        {"a changed piece, --no-verify",
         true,
         damageThird,
         {"merge", "v-bin.s0", "--no-verify"},
         exitstatus::Success,
         "",
         true},
        {"a listed last piece missing",
         true,
         removeLast,
         {"merge", "v-bin.s0"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s4 fehlt (laut v-bin.sha256) - nicht zusammengefügt\n",
         false},
        {"a listed last piece missing, --no-verify",
         true,
         removeLast,
         {"merge", "v-bin.s0", "--no-verify"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s4 fehlt (laut v-bin.sha256) - nicht zusammengefügt\n",
         false},
        {"a listed last piece missing, named pieces",
         true,
         removeLast,
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s4 fehlt (laut v-bin.sha256) - nicht zusammengefügt (trotzdem: --incomplete)\n",
         false},
        {"a listed last piece missing, named pieces, --incomplete",
         true,
         removeLast,
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "--incomplete"},
         exitstatus::Success,
         "teilomat-cli: Achtung: Teil v-bin.s4 fehlt (laut v-bin.sha256)\nteilomat-cli: Achtung: Prüfsummen nicht "
         "geprüft: der Satz ist nicht ganz\n",
         true},
        {"a listed last piece missing, --incomplete --verify",
         true,
         removeLast,
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "--incomplete", "--verify"},
         exitstatus::NotWhole,
         "teilomat-cli: Achtung: Teil v-bin.s4 fehlt (laut v-bin.sha256)\nteilomat-cli: --verify prüft nur einen "
         "ganzen Satz\n",
         false},
        {"a piece the file does not list",
         true,
         [&] { editChecksumFile([](QList<QByteArray>& lines) { lines.removeAt(3); }); },
         {"merge", "v-bin.s0", "--verify"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s3 steht nicht in v-bin.sha256 und gehört nicht dazu - nicht zusammengefügt\n",
         false},
        {"no checksum file, --verify",
         false,
         [] {},
         {"merge", "v-bin.s0", "--verify"},
         exitstatus::NotWhole,
         "teilomat-cli: --verify: v-bin.sha256 fehlt - nicht zusammengefügt\n",
         false},
        {"another file among the pieces",
         true,
         [] { writeFile(u8("dazu.txt"), "dazu"); },
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4", "dazu.txt"},
         exitstatus::Usage,
         "teilomat-cli: dazu.txt ist kein Teil von v-bin - nicht zusammengefügt (genau diese Dateien in dieser "
         "Reihenfolge: --as-named)\n",
         false},
        {"files that are no set, --as-named --verify",
         true,
         [] { writeFile(u8("dazu.txt"), "dazu"); },
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4", "dazu.txt", "--as-named", "--verify"},
         exitstatus::NotWhole,
         "teilomat-cli: --verify: die Dateien sind kein Satz von Teilen - nicht zusammengefügt\n",
         false},
        {"pieces from two folders, --verify",
         true,
         [] {
             ASSERT_TRUE(QDir().mkdir(u8("anderswo")));
             ASSERT_TRUE(QFile::rename(u8("v-bin.s4"), u8("anderswo/v-bin.s4")));
         },
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "anderswo/v-bin.s4", "--verify"},
         exitstatus::Usage,
         "teilomat-cli: anderswo/v-bin.s4 ist kein Teil von v-bin - nicht zusammengefügt (genau diese Dateien in "
         "dieser Reihenfolge: --as-named)\n",
         false},
        // sha256sum skips comments and blank lines, and so do merge and verify.
        {"comments and blank lines",
         true,
         [&] {
             editChecksumFile([](QList<QByteArray>& lines) {
                 lines.insert(0, "# Prüfsummen von v.bin");
                 lines.insert(3, "");
                 lines.insert(4, "#");
             });
         },
         {"merge", "v-bin.s0", "--verify"},
         exitstatus::Success,
         "",
         true},
        {"a line that is no checksum line",
         true,
         [&] { editChecksumFile([](QList<QByteArray>& lines) { lines.insert(2, "v-bin.s9 fehlt"); }); },
         {"merge", "v-bin.s0"},
         exitstatus::NotWhole,
         "teilomat-cli: Zeile 3 von v-bin.sha256 ist keine Prüfsummenzeile - nicht zusammengefügt (ohne "
         "Prüfsummen: --no-verify)\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        laySet(c.checksumFile);
        c.change();
        QByteArray present;
        for (const QString& piece : Pieces)
            if (QFile::exists(piece))
                present += readFile(piece);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8(c.err));
        if (c.joined)
            EXPECT_EQ(readFile(u8("v.bin")), present);
        else
            EXPECT_FALSE(QFile::exists(u8("v.bin")));
        QDir(u8("anderswo")).removeRecursively();
    }
    // A whole set with its checksums passes verify, with comments as above.
    laySet(true);
    editChecksumFile([](QList<QByteArray>& lines) { lines.insert(0, "# Prüfsummen"); });
    EXPECT_EQ(run({"verify", "v-bin.s0"}).status, exitstatus::Success);
}

// What the names mean is the plan's word: the set's own checksum file
// among its pieces (as "v-bin.s*" gives it) is read, never joined; any
// other file there is refused unless --as-named; one file standing twice in
// a set is refused unless the checksum file confirms both; a checksum file
// that cannot be used stops the join unless --no-verify; it is read as a
// stream, "./NAME" meaning NAME; and the target may not be the checksum
// file read.
TEST_F(CommandSetTest, WhatTheNamesMeanComesFromThePlan)
{
    const QByteArray sums = [&] {
        laySet(true);
        return readFile(u8("v-bin.sha256"));
    }();
    const QString glob = u8("v-bin.s0 v-bin.s1 v-bin.s2 v-bin.s3 v-bin.s4 v-bin.sha256");
    // A source whose second and third pieces are alike, as pieces of zeros
    // are, so that a deduplicating disk may link them.
    const QByteArray alike = randomBytes(1024, 3) + QByteArray(2048, '\0') + randomBytes(904, 4);
    const auto layAlike = [&](bool checksum) {
        source_ = alike;
        laySet(checksum);
        ASSERT_TRUE(QFile::remove(u8("v-bin.s2")));
        ASSERT_TRUE(makeHardLink("v-bin.s1", "v-bin.s2"));
    };
    const struct {
        const char* label;
        std::function<void()> lay;
        QString arguments;
        int status;
        const char* err;
        bool joined; // v.bin holds the source
    } cases[] = {
        {"the checksum file among the pieces", [&] { laySet(true); }, glob, exitstatus::Success, "", true},
        {"the checksum file among the pieces, one missing",
         [&] {
             laySet(true);
             QFile::remove(u8("v-bin.s3"));
         },
         u8("v-bin.s0 v-bin.s1 v-bin.s2 v-bin.s4 v-bin.sha256"), exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s3 fehlt (laut v-bin.sha256) - nicht zusammengefügt (trotzdem: --incomplete)\n",
         false},
        {"a repair's backup among the pieces",
         [&] {
             laySet(true);
             writeFile(u8("v-bin.s2.1"), "alt");
         },
         glob + u8(" v-bin.s2.1"), exitstatus::Usage,
         "teilomat-cli: v-bin.s2.1 ist kein Teil von v-bin - nicht zusammengefügt (genau diese Dateien in dieser "
         "Reihenfolge: --as-named)\n",
         false},
        {"one file twice in a set found from one piece", [&] { layAlike(false); }, u8("v-bin.s0"), exitstatus::NotWhole,
         "teilomat-cli: v-bin.s2 und v-bin.s1 sind dieselbe Datei - nicht zusammengefügt\n", false},
        {"one file twice in a set, confirmed by the checksum file", [&] { layAlike(true); }, u8("v-bin.s0"),
         exitstatus::Success, "", true},
        {"one file twice in a set, confirmed, but --no-verify", [&] { layAlike(true); }, u8("v-bin.s0 --no-verify"),
         exitstatus::NotWhole,
         "teilomat-cli: Zwei Teile sind dieselbe Datei; das prüft nur die Prüfsummendatei (ohne --no-verify) - "
         "nicht zusammengefügt\n",
         false},
        {"names written ./NAME, a changed piece",
         [&] {
             laySet(true);
             editChecksumFile([](QList<QByteArray>& lines) {
                 for (QByteArray& line : lines)
                     if (line.size() > 66)
                         line.insert(66, "./");
             });
             QByteArray third = readFile(u8("v-bin.s2"));
             third[10] = char(third[10] ^ 1);
             writeFile(u8("v-bin.s2"), third);
         },
         u8("v-bin.s0"), exitstatus::NotWhole,
         "teilomat-cli: Prüfsumme von v-bin.s2 stimmt nicht\nteilomat-cli: v.bin: nichts geschrieben\n", false},
        {"an empty checksum file",
         [&] {
             laySet(false);
             writeFile(u8("v-bin.sha256"), "");
         },
         u8("v-bin.s0"), exitstatus::NotWhole,
         "teilomat-cli: v-bin.sha256 ist leer - nicht zusammengefügt (ohne Prüfsummen: --no-verify)\n", false},
        {"an empty checksum file, --no-verify",
         [&] {
             laySet(false);
             writeFile(u8("v-bin.sha256"), "");
         },
         u8("v-bin.s0 --no-verify"), exitstatus::Success,
         "teilomat-cli: Achtung: v-bin.sha256 ist leer - Prüfsummen nicht geprüft\n", true},
        {"comments only",
         [&] {
             laySet(false);
             writeFile(u8("v-bin.sha256"), "# nichts\n\n#\n");
         },
         u8("v-bin.s0"), exitstatus::NotWhole,
         "teilomat-cli: v-bin.sha256 enthält keine Prüfsummenzeile - nicht zusammengefügt (ohne Prüfsummen: "
         "--no-verify)\n",
         false},
        {"no line of a piece",
         [&] {
             laySet(true);
             editChecksumFile([](QList<QByteArray>& lines) { lines = lines.mid(5); });
         },
         u8("v-bin.s0"), exitstatus::NotWhole,
         "teilomat-cli: v-bin.sha256 nennt keine Teile des Satzes - nicht zusammengefügt (ohne Prüfsummen: "
         "--no-verify)\n",
         false},
        // Far beyond what a set of five pieces could need, and still read.
        {"comments of 4 MiB before the sums",
         [&] {
             laySet(true);
             writeFile(u8("v-bin.sha256"), QByteArray("# Kommentar, lang\n").repeated(250'000) + sums);
         },
         u8("v-bin.s0"), exitstatus::Success, "", true},
        {"the checksum file as the target", [&] { laySet(true); }, u8("v-bin.s0 -o v-bin.sha256 --force"),
         exitstatus::Failed, "teilomat-cli: Zieldatei v-bin.sha256 ist die Prüfsummendatei v-bin.sha256 des Satzes\n",
         false},
        {"the checksum file as the target, through a link",
         [&] {
             laySet(true);
             ASSERT_TRUE(makeSymlink("v-bin.sha256", "verweis"));
         },
         u8("v-bin.s0 -o verweis --force"), exitstatus::Failed,
         "teilomat-cli: Zieldatei verweis ist die Prüfsummendatei v-bin.sha256 des Satzes\n", false},
    };
    const QByteArray random = source_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        source_ = random;
        c.lay();
        const QByteArray checksumFile = QFile::exists(u8("v-bin.sha256")) ? readFile(u8("v-bin.sha256")) : "";
        const Result result = run(QStringList{"merge"} + c.arguments.split(u' '));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8(c.err));
        if (c.joined) {
            EXPECT_EQ(readFile(u8("v.bin")), source_);
        } else if (c.status != exitstatus::Success) {
            EXPECT_FALSE(QFile::exists(u8("v.bin")));
        }
        if (QFile::exists(u8("v-bin.sha256"))) {
            EXPECT_EQ(readFile(u8("v-bin.sha256")), checksumFile) << "the checksum file stays as it was";
        }
        QFile::remove(u8("verweis"));
        QFile::remove(u8("dazu.txt"));
        QFile::remove(u8("v-bin.s2.1"));
    }
    // --as-named: exactly the files named, in the order given.
    source_ = random;
    laySet(false);
    writeFile(u8("dazu.txt"), "dazu");
    const Result asNamed = run({"merge", "v-bin.s1", "dazu.txt", "v-bin.s0", "--as-named", "-o", "ganz"});
    EXPECT_EQ(asNamed.status, exitstatus::Success) << asNamed.err.toStdString();
    EXPECT_EQ(readFile(u8("ganz")), readFile(u8("v-bin.s1")) + "dazu" + readFile(u8("v-bin.s0")));
}

// Named files are joined once each, the pieces of one set in counter
// order, whatever the order and spelling they were given in.
TEST_F(CommandSetTest, NamedPiecesAreJoinedOnceInCounterOrder)
{
    laySet(false);
    ASSERT_TRUE(QDir().mkdir(u8("sub")));
    ASSERT_TRUE(makeHardLink("v-bin.s1", "zweiter.bin"));
    ASSERT_TRUE(makeSymlink("v-bin.s2", "verweis.bin"));
    const struct {
        QStringList named;
        int status;
        const char* err;
    } cases[] = {
        {{"v-bin.s0", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"},
         exitstatus::Usage,
         "teilomat-cli: v-bin.s0 ist zweimal genannt (auch als v-bin.s0)\nHilfe: teilomat-cli --help\n"},
        {{"v-bin.s0", "v-bin.s1", "./v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"},
         exitstatus::Usage,
         "teilomat-cli: ./v-bin.s1 ist zweimal genannt (auch als v-bin.s1)\nHilfe: teilomat-cli --help\n"},
        {{"v-bin.s0", "sub/../v-bin.s1", "v-bin.s1"},
         exitstatus::Usage,
         "teilomat-cli: v-bin.s1 ist zweimal genannt (auch als sub/../v-bin.s1)\nHilfe: teilomat-cli --help\n"},
        {{"v-bin.s0", "v-bin.s1", "zweiter.bin"},
         exitstatus::Usage,
         "teilomat-cli: zweiter.bin ist zweimal genannt (auch als v-bin.s1)\nHilfe: teilomat-cli --help\n"},
        {{"v-bin.s2", "verweis.bin"},
         exitstatus::Usage,
         "teilomat-cli: verweis.bin ist zweimal genannt (auch als v-bin.s2)\nHilfe: teilomat-cli --help\n"},
        {{"v-bin.s0", "v-bin.s2", "v-bin.s1", "v-bin.s3", "v-bin.s4"},
         exitstatus::Success,
         "teilomat-cli: in der Reihenfolge der Teile zusammengefügt: v-bin.s0 bis v-bin.s4\n"},
        {{"v-bin.s4", "v-bin.s3", "v-bin.s2", "v-bin.s1", "v-bin.s0"},
         exitstatus::Success,
         "teilomat-cli: in der Reihenfolge der Teile zusammengefügt: v-bin.s0 bis v-bin.s4\n"},
        {Pieces, exitstatus::Success, ""},
        // Pieces of the set beside them that follow the last one named count
        // as missing, as an unnamed piece between them does.
        {{"v-bin.s0", "v-bin.s1", "v-bin.s2"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s3 fehlt - nicht zusammengefügt (trotzdem: --incomplete)\n"},
        {{"v-bin.s0", "v-bin.s1", "v-bin.s3", "v-bin.s4"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil v-bin.s2 fehlt - nicht zusammengefügt (trotzdem: --incomplete)\n"},
        {{"v-bin.s1", "v-bin.s0", "--incomplete"},
         exitstatus::Success,
         "teilomat-cli: in der Reihenfolge der Teile zusammengefügt: v-bin.s0 bis v-bin.s1\nteilomat-cli: Achtung: "
         "Teil v-bin.s2 fehlt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.join(u' ').toStdString());
        const Result result = run(QStringList{"merge"} + c.named);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8(c.err));
        if (c.status == exitstatus::Success && c.named.contains(u8("--incomplete"))) {
            EXPECT_EQ(readFile(u8("v.bin")), source_.left(2048));
        } else if (c.status == exitstatus::Success) {
            EXPECT_EQ(result.out, u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4\n"));
            EXPECT_EQ(readFile(u8("v.bin")), source_);
        } else {
            EXPECT_FALSE(QFile::exists(u8("v.bin")));
        }
        QFile::remove(u8("v.bin"));
    }
}

// A split writes at least two pieces, and the counter's width is the
// number of digits the count needed: where either shows that pieces must
// follow, the first missing one is named. Width alone is not count.
TEST_F(CommandSetTest, WholeMeansWhole)
{
    constexpr qsizetype MiB = 1 << 20;
    const struct {
        const char* label;
        std::function<void()> lay;
        const char* piece;
        const char* problem; // nothing: whole
    } cases[] = {
        {"one piece", [] { writeFile(u8("X.s0"), randomBytes(2000)); }, "X.s0", "Teil X.s1 fehlt"},
        {"three pieces of 1 MiB at width 2",
         [] {
             for (const char* name : {"X.s00", "X.s01", "X.s02"})
                 writeFile(u8(name), randomBytes(MiB));
         },
         "X.s00", "Teil X.s03 fehlt"},
        {"nine pieces at width 2",
         [] {
             writeFile(u8("Film.avi"), randomBytes(9000, 5));
             ASSERT_EQ(clitest::runCommandLine({"split", "Film.avi", "2000"}).out,
                       u8("Film.avi -> Film-avi.s00 bis Film-avi.s08 (9 Teile)\n"));
             QFile::rename(u8("Film.avi"), u8("Film.original"));
         },
         "Film-avi.s00", nullptr},
        {"a piece after the last, no checksum file",
         [&] {
             laySet(false);
             writeFile(u8("v-bin.s5"), "stray");
         },
         "v-bin.s0", "Teil v-bin.s4 ist zu kurz"},
        {"a piece after the last, with the checksum file",
         [&] {
             laySet(true);
             writeFile(u8("v-bin.s5"), "stray");
         },
         "v-bin.s0", "Teil v-bin.s5 steht nicht in v-bin.sha256 und gehört nicht dazu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : filesInCurrentDirectory())
            QFile::remove(name);
        c.lay();
        const Result verified = run({"verify", u8(c.piece)});
        const Result merged = run({"merge", u8(c.piece), "-o", "ganz"});
        if (!c.problem) {
            EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
            EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
            EXPECT_EQ(readFile(u8("ganz")), readFile(u8("Film.original")));
            continue;
        }
        EXPECT_EQ(verified.status, exitstatus::NotWhole);
        EXPECT_EQ(verified.err, u8("teilomat-cli: ") + u8(c.problem) + u8("\n"));
        EXPECT_EQ(merged.status, exitstatus::NotWhole);
        EXPECT_EQ(merged.err, u8("teilomat-cli: ") + u8(c.problem) + u8(" - nicht zusammengefügt\n"));
        EXPECT_FALSE(QFile::exists(u8("ganz")));
    }
}

// The two schemes of other tools: NAME.001, NAME.002, ... and PREFIXaa,
// PREFIXab, ..., found from their first piece and held to the same gaps and
// sizes as our sets. Their names give a lettered set no whole name, so
// that takes -o; a first piece alone is no set.
TEST_F(CommandSetTest, PieceSetsOfOtherToolsAreFoundFromTheirFirstPiece)
{
    const QList<QByteArray> parts = clitest::cutInto(source_, 2048); // 2048, 2048, 904
    const auto numbered = [](qsizetype index) {
        return u8("urlaub.mkv.") + QString::number(index + 1).rightJustified(3, u'0');
    };
    const auto lettered = [&](qsizetype index) { return u8("xa") + QChar(static_cast<char16_t>(u'a' + index)); };
    const auto layAs = [&](const std::function<QString(qsizetype)>& nameOf) {
        for (const QString& name : filesInCurrentDirectory())
            QFile::remove(name);
        for (qsizetype i = 0; i < parts.size(); ++i)
            writeFile(nameOf(i), parts[i]);
    };
    const struct {
        const char* label;
        std::function<void()> lay;
        QStringList arguments;
        int status;
        const char* err;
        const char* joined; // the file that holds the source
    } cases[] = {
        {"numbered", [&] { layAs(numbered); }, {"merge", "urlaub.mkv.001"}, exitstatus::Success, "", "urlaub.mkv"},
        {"numbered, from a later piece",
         [&] { layAs(numbered); },
         {"merge", "urlaub.mkv.003"},
         exitstatus::Success,
         "",
         "urlaub.mkv"},
        {"numbered, a gap",
         [&] {
             layAs(numbered);
             QFile::remove(u8("urlaub.mkv.002"));
         },
         {"merge", "urlaub.mkv.001"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil urlaub.mkv.002 fehlt - nicht zusammengefügt\n",
         nullptr},
        {"numbered, a short piece",
         [&] {
             layAs(numbered);
             writeFile(u8("urlaub.mkv.002"), parts[1].left(2000));
         },
         {"merge", "urlaub.mkv.001"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil urlaub.mkv.002 ist zu kurz - nicht zusammengefügt\n",
         nullptr},
        {"numbered, the first piece alone",
         [&] {
             layAs(numbered);
             QFile::remove(u8("urlaub.mkv.002"));
             QFile::remove(u8("urlaub.mkv.003"));
         },
         {"merge", "urlaub.mkv.001"},
         exitstatus::Failed,
         "teilomat-cli: urlaub.mkv.001 gehört zu keinem Satz von Teilen; einzelne Dateien zusammenfügen: alle "
         "nennen\n",
         nullptr},
        {"lettered, -o",
         [&] { layAs(lettered); },
         {"merge", "xaa", "-o", "ganz.bin"},
         exitstatus::Success,
         "",
         "ganz.bin"},
        {"lettered, without -o",
         [&] { layAs(lettered); },
         {"merge", "xaa"},
         exitstatus::Usage,
         "teilomat-cli: Die Namen von xaa und folgenden nennen keine ganze Datei; das Ziel mit -o angeben\n",
         nullptr},
        {"lettered, -o a folder",
         [&] {
             layAs(lettered);
             QDir().mkdir(u8("ordner"));
         },
         {"merge", "xaa", "-o", "ordner"},
         exitstatus::Usage,
         "teilomat-cli: -o nennt ein Verzeichnis, aber die Teile nennen keinen Dateinamen\n",
         nullptr},
        {"lettered, a gap",
         [&] {
             layAs(lettered);
             QFile::remove(u8("xab"));
         },
         {"merge", "xaa", "-o", "ganz.bin"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil xab fehlt - nicht zusammengefügt\n",
         nullptr},
        {"lettered, a short piece",
         [&] {
             layAs(lettered);
             writeFile(u8("xab"), parts[1].left(100));
         },
         {"merge", "xaa", "-o", "ganz.bin"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil xab ist zu kurz - nicht zusammengefügt\n",
         nullptr},
        {"lettered, the first piece alone",
         [&] {
             layAs(lettered);
             QFile::remove(u8("xab"));
             QFile::remove(u8("xac"));
         },
         {"merge", "xaa", "-o", "ganz.bin"},
         exitstatus::Failed,
         "teilomat-cli: xaa gehört zu keinem Satz von Teilen; einzelne Dateien zusammenfügen: alle nennen\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.lay();
        const QStringList before = filesInCurrentDirectory();
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8(c.err));
        if (c.joined) {
            EXPECT_EQ(readFile(u8(c.joined)), source_);
        } else {
            EXPECT_EQ(filesInCurrentDirectory(), before) << "nothing written";
        }
        // verify holds the set to the same rules.
        const Result verified = run({"verify", c.arguments[1]});
        if (c.status == exitstatus::NotWhole) {
            EXPECT_EQ(verified.status, exitstatus::NotWhole);
            EXPECT_EQ(verified.err, result.err.section(u8(" - nicht zusammengefügt"), 0, 0) + u8("\n"));
        } else if (c.status == exitstatus::Failed) {
            EXPECT_EQ(verified.status, exitstatus::Usage) << "a first piece alone is no piece of a set";
        } else {
            EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
        }
        QDir(u8("ordner")).removeRecursively();
    }
}

// Sets of letters or digits after a prefix, found from any piece when
// their first piece is there, or where a "." stands before the digits: joined
// whole across the turn where split widens its names (x89, x9000; xyz,
// xzaaa), and named after a prefix that ends in ".", so that only a bare
// prefix such as x takes -o.
TEST_F(CommandSetTest, GnuSplitSetsJoinWholeAcrossTheirWidening)
{
    // Two-character names in the order split writes them, up to the one
    // before the turn: x00 to x89, or xaa to xyz.
    const auto upToTheTurn = [](const QString& prefix, char16_t first, int base) {
        QStringList names;
        for (int high = 0; high < base - 1; ++high)
            for (int low = 0; low < base; ++low)
                names.append(prefix + QChar(static_cast<char16_t>(first + high))
                             + QChar(static_cast<char16_t>(first + low)));
        return names;
    };
    const QStringList digits = upToTheTurn(u8("x"), u'0', 10);
    const QStringList dottedDigits = upToTheTurn(u8("big.bin."), u'0', 10);
    const QStringList letters = upToTheTurn(u8("x"), u'a', 26);
    QStringList lengthGiven = digits;
    for (int number = 90; number < 100; ++number)
        lengthGiven.append(u8("x") + QString::number(number));
    const struct {
        const char* label;
        QStringList names; // of the pieces, in order
        QStringList arguments;
        int status;
        const char* err;
        const char* joined; // the file that holds the pieces' bytes
    } cases[] = {
        {"digits after a dot",
         u8List({"big.bin.00", "big.bin.01", "big.bin.02"}),
         {"merge", "big.bin.00"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"digits after a dot, from a later piece",
         u8List({"big.bin.00", "big.bin.01", "big.bin.02"}),
         {"merge", "big.bin.02"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"digits after a dot, from 1",
         u8List({"big.bin.01", "big.bin.02", "big.bin.03"}),
         {"merge", "big.bin.01"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"three digits from 0",
         u8List({"big.bin.000", "big.bin.001"}),
         {"merge", "big.bin.001"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"letters after a dot",
         u8List({"big.bin.aa", "big.bin.ab", "big.bin.ac"}),
         {"merge", "big.bin.aa"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"digits after a bare prefix, without -o",
         u8List({"x00", "x01"}),
         {"merge", "x00"},
         exitstatus::Usage,
         "teilomat-cli: Die Namen von x00 und folgenden nennen keine ganze Datei; das Ziel mit -o angeben\n",
         nullptr},
        {"digits, widened",
         digits + u8List({"x9000", "x9001"}),
         {"merge", "x00", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"digits after a dot, widened, from a widened piece",
         dottedDigits + u8List({"big.bin.9000", "big.bin.9001"}),
         {"merge", "big.bin.9001"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"digits of a length that was given",
         lengthGiven,
         {"merge", "x00", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"letters, widened",
         letters + u8List({"xzaaa", "xzaab"}),
         {"merge", "xaa", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"digits, widened, from a middle piece",
         digits + u8List({"x9000", "x9001"}),
         {"merge", "x50", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"digits, widened, from a widened piece",
         digits + u8List({"x9000", "x9001", "x9002", "x9003"}),
         {"merge", "x9003", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"digits from 1, widened, from a widened piece",
         digits.mid(1) + u8List({"x9000", "x9001"}),
         {"merge", "x9001", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"letters, from a middle piece",
         letters + u8List({"xzaaa", "xzaab"}),
         {"merge", "xac", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"letters, widened, from a widened piece",
         letters + u8List({"xzaaa", "xzaab"}),
         {"merge", "xzaab", "-o", "ganz"},
         exitstatus::Success,
         "",
         "ganz"},
        {"letters after a dot, from a later piece",
         u8List({"big.bin.aa", "big.bin.ab", "big.bin.ac"}),
         {"merge", "big.bin.ac"},
         exitstatus::Success,
         "",
         "big.bin"},
        {"letters, the first piece missing, from a later piece",
         letters.mid(1),
         {"merge", "xac", "-o", "ganz"},
         exitstatus::Failed,
         "teilomat-cli: xac gehört zu keinem Satz von Teilen; einzelne Dateien zusammenfügen: alle nennen\n",
         nullptr},
        {"digits, widened, the first piece past the turn missing",
         digits + u8List({"x9001"}),
         {"merge", "x00", "-o", "ganz"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil x9000 fehlt - nicht zusammengefügt\n",
         nullptr},
        {"letters, widened, the first piece past the turn missing",
         letters + u8List({"xzaab"}),
         {"merge", "xaa", "-o", "ganz"},
         exitstatus::NotWhole,
         "teilomat-cli: Teil xzaaa fehlt - nicht zusammengefügt\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : filesInCurrentDirectory())
            QFile::remove(name);
        // Pieces of 16 bytes, the last one shorter.
        const QByteArray whole = randomBytes(16 * c.names.size() - 5, 7);
        const QList<QByteArray> parts = clitest::cutInto(whole, 16);
        for (qsizetype i = 0; i < c.names.size(); ++i)
            writeFile(c.names[i], parts[i]);
        const QStringList before = filesInCurrentDirectory();
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8(c.err));
        if (c.joined) {
            EXPECT_EQ(readFile(u8(c.joined)), whole);
            EXPECT_EQ(result.out,
                      u8(c.joined) + u8(" aus ") + QString::number(c.names.size()) + u8(" Dateien: ") + c.names.first()
                          + u8(" bis ") + c.names.last() + u8("\n"));
        } else {
            EXPECT_EQ(filesInCurrentDirectory(), before) << "nothing written";
        }
        // verify holds the set to the same rules.
        const Result verified = run({"verify", c.arguments[1]});
        if (c.status == exitstatus::NotWhole)
            EXPECT_EQ(verified.err, result.err.section(u8(" - nicht zusammengefügt"), 0, 0) + u8("\n"));
        else if (c.status == exitstatus::Failed)
            EXPECT_EQ(verified.err,
                      u8("teilomat-cli: ") + c.arguments[1]
                          + u8(" ist kein Teil eines Satzes (<Stamm>.s<Zähler>, <Name>.001, <Name>.00, <Name>.aa, x00, "
                               "xaa; ein späteres Teil wie xab nur neben dem ersten)\nHilfe: teilomat-cli --help\n"));
        else
            EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
    }
    // Names that end in one digit, or in digits after a digit, are files
    // like any other, joined in the order given.
    for (const QString& name : filesInCurrentDirectory())
        QFile::remove(name);
    const QStringList plain = u8List({"teil9", "teil10", "teil11", "teil1", "teil2", "teil100", "teil101"});
    QByteArray joined;
    for (const QString& name : plain) {
        writeFile(name, name.toUtf8());
        joined += name.toUtf8();
    }
    const Result result = run(QStringList{"merge"} + plain + u8List({"-o", "ganz"}));
    EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
    EXPECT_EQ(readFile(u8("ganz")), joined);
}

// The checksum file names the whole file; merge gives the joined file that
// name where it is a bare name, so an extension holding "-" comes back.
// -o still wins, and any other name there is ignored with a warning.
TEST_F(CommandSetTest, TheJoinedFileTakesTheNameTheChecksumFileGivesIt)
{
    const QString original = u8("Sicherung.2024-12-24");
    const auto layWithWholeName = [&](const QByteArray& wholeName) {
        for (const QString& name : filesInCurrentDirectory())
            QFile::remove(name);
        QDir(u8("ordner")).removeRecursively();
        writeFile(original, source_);
        ASSERT_EQ(run({"split", original, "2K", "--checksum"}).status, exitstatus::Success);
        ASSERT_TRUE(QFile::remove(original));
        QList<QByteArray> lines = readFile(u8("Sicherung-2024-12-24.sha256")).split('\n');
        lines[5] = lines[5].left(66) + wholeName;
        writeFile(u8("Sicherung-2024-12-24.sha256"), lines.join('\n'));
    };
    const struct {
        const char* label;
        QByteArray wholeName; // in the checksum file
        QStringList options;
        const char* joined;
        const char* err;
    } cases[] = {
        {"the name of the file", "Sicherung.2024-12-24", {}, "Sicherung.2024-12-24", ""},
        {"another bare name", "Urlaub 2024.tar", {}, "Urlaub 2024.tar", ""},
        {"-o a file", "Sicherung.2024-12-24", {"-o", "anders.bin"}, "anders.bin", ""},
        {"-o a folder", "Sicherung.2024-12-24", {"-o", "ordner"}, "ordner/Sicherung.2024-12-24", ""},
        {"a path",
         "../Sicherung.2024-12-24",
         {},
         "Sicherung-2024-12.24",
         "teilomat-cli: Achtung: Sicherung-2024-12-24.sha256 nennt die ganze Datei '../Sicherung.2024-12-24', kein "
         "bloßer Dateiname - nicht verwendet\n"},
        {"a name in a folder",
         "ordner/Sicherung",
         {},
         "Sicherung-2024-12.24",
         "teilomat-cli: Achtung: Sicherung-2024-12-24.sha256 nennt die ganze Datei 'ordner/Sicherung', kein bloßer "
         "Dateiname - nicht verwendet\n"},
        {"..",
         "..",
         {},
         "Sicherung-2024-12.24",
         "teilomat-cli: Achtung: Sicherung-2024-12-24.sha256 nennt die ganze Datei '..', kein bloßer Dateiname - "
         "nicht verwendet\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layWithWholeName(c.wholeName);
        ASSERT_TRUE(QDir().mkdir(u8("ordner")));
        const Result result = run(QStringList{"merge", "Sicherung-2024-12-24.s0"} + c.options);
        EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
        EXPECT_EQ(result.err, u8(c.err));
        EXPECT_EQ(readFile(u8(c.joined)), source_);
        EXPECT_TRUE(result.out.startsWith(u8(c.joined) + u8(" aus 5 Dateien"))) << result.out.toStdString();
    }
}

} // namespace
} // namespace teilomat
