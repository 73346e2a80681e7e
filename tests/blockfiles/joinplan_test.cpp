// The plan of a join at value level: names in, the sources in joining
// order and the problems out, one rule a row.
#include "blockfiles/joinplan.h"

#include "checksums/checksumfile.h"
#include "checksums/sha256.h"
#include "platform/directoryhandle.h"
#include "platform/filename.h"
#include "platform/testing/systemaids.h"
#include "recovery/md5.h"
#include "recovery/par2encoder.h"

#include "support/par2judge.h"
#include "support/testkit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;
using Kind = JoinProblem::Kind;

// A problem as a line, so that a row reads as what the front ends see.
QString describe(const JoinProblem& problem)
{
    // Indexed by the number of the kind, with no check of the bounds, so the entries must stand in
    // the order in which JoinProblem::Kind declares its values. A kind put in the middle there
    // shifts every later name here.
    static const char* const names[] = {"NoSet",
                                        "SeveralSets",
                                        "NotAPiece",
                                        "NamedTwice",
                                        "SameFile",
                                        "NotSelected",
                                        "NotWhole",
                                        "Rebuildable",
                                        "ChecksumFileUnusable",
                                        "TargetIsSource",
                                        "TargetIsChecksumFile",
                                        "ChecksumsDisagree"};
    // The same holds for these two tables: one goes by the number of setProblem's kind, the other
    // by that of checksumFault, and a value past the end would read outside the array.
    static const char* const setKinds[] = {"Missing", "TooShort", "TooLong", "Empty", "Unlisted", "ListedMissing"};
    static const char* const faults[] = {"NotRegular",     "Unreadable", "Empty",
                                         "NoChecksumLine", "BadLine",    "NamesNoPiece"};
    QString text = QString::fromLatin1(names[int(problem.kind)]);
    // Several sets have no single file to name, so the line ends with their names joined by
    // commas, as in "SeveralSets a-bin,b-bin", and nothing below applies.
    if (problem.kind == Kind::SeveralSets)
        return text + u' ' + problem.sets.join(u',');
    // The finer reason goes between the kind and the file: a NotWhole whose set problem is
    // TooShort reads "NotWhole TooShort x-bin.s1". The rows compare whole strings, so the order of
    // these parts is fixed by what they expect.
    if (problem.setProblem)
        text += u' ' + QString::fromLatin1(setKinds[int(problem.setProblem->kind)]);
    if (problem.checksumFault)
        text += u' ' + QString::fromLatin1(faults[int(*problem.checksumFault)]);
    text += u' ' + problem.file;
    if (!problem.other.isEmpty())
        text += u' ' + problem.other;
    // The stem is added for this kind alone, as in "NotAPiece x-bin.s2.1 of x-bin". Other problems
    // may carry one without its showing up in any row.
    if (problem.kind == Kind::NotAPiece)
        text += QStringLiteral(" of ") + problem.stem;
    return text;
}

// Lays files in the one temporary folder of a test. The rows of a table share that folder, so a
// row either clears it with removeAll or puts back what the row before changed.
class JoinPlanTest : public TempDirTest {
protected:
    void write(const QString& name, const QByteArray& bytes) const { writeFile(path(name), bytes); }
    // The checksum file of the set x-bin, a line for each piece named, of
    // its bytes now, and one for the whole file.
    void writeChecksumsOf(const QStringList& pieces, const QByteArray& prefix = {}) const
    {
        // The digests are taken from the disk during the call, so each piece has to exist by then.
        // Tests use this: a piece changed after the call no longer fits its line, and one changed
        // before it does.
        QList<ChecksumLine> lines;
        for (const QString& piece : pieces)
            lines.append({Sha256::of(readFile(path(piece))), piece});
        // Its name is no piece's name, so even an empty list of pieces yields a file with one
        // proper checksum line. That is what sets NamesNoPiece apart from Empty and
        // NoChecksumLine.
        lines.append({QByteArray(32, '\0'), QStringLiteral("x.bin")});
        // The two blanks between digest and name are the place where the prefix goes in: with "./"
        // a line ends in "  ./x-bin.s0". The names used here hold no two blanks in a row, so
        // nothing else is hit. An empty prefix leaves the text as it is.
        write(QStringLiteral("x-bin.sha256"), formatChecksumLines(lines).replace("  ", "  " + prefix));
    }
    void removeAll() const
    {
        // QDir::System is needed for the named pipe and for the link that leads nowhere:
        // QDir::Files alone leaves both out, and they would stay behind for the rows that follow.
        for (const QString& name : QDir(dirPath()).entryList(QDir::Files | QDir::System))
            QFile::remove(path(name));
    }
};

// Three pieces of the set x-bin: two of 1024 bytes, the last of 10.
const QStringList Pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};

TEST_F(JoinPlanTest, NamesInProblemsOut)
{
    // Each piece gets a seed of its own, so no two have the same bytes. The third is short, which
    // is allowed for the last piece.
    const auto threePieces = [this] {
        write("x-bin.s0", randomBytes(1024, 1));
        write("x-bin.s1", randomBytes(1024, 2));
        write("x-bin.s2", randomBytes(10, 3));
    };
    const auto withSums = [this, threePieces] {
        // The pieces come first, since their digests are read from the disk.
        threePieces();
        writeChecksumsOf(Pieces);
    };
    // A row is laid by its lay function in an emptied folder, then planned from names and meaning.
    // An ASSERT inside lay leaves that lambda and not the test, so the row still runs on, with
    // what was laid up to there.
    const struct {
        const char* rule;
        std::function<void()> lay;
        QStringList names;
        JoinNames meaning;
        QStringList sources;  // in joining order
        QStringList problems; // described
        bool checksums;       // the set's checksum file is used
    } cases[] = {
        {"nothing named", [] {}, {}, JoinNames::Selection, {}, {}, false},
        {"one clean set", threePieces, Pieces, JoinNames::Selection, Pieces, {}, false},
        {"one clean set with its checksum file beside it", withSums, Pieces, JoinNames::Selection, Pieces, {}, true},
        {"the order named does not matter",
         threePieces,
         {"x-bin.s2", "x-bin.s0", "x-bin.s1"},
         JoinNames::Selection,
         Pieces,
         {},
         false},
        {"files that are no pieces join as given",
         [this] {
             // Neither name has the form of a piece, so there is no set to order them by. By the
             // alphabet rest.mpg would come first; expecting teil.mpg first shows that the names
             // are not sorted.
             write("teil.mpg", "t");
             write("rest.mpg", "r");
         },
         {"teil.mpg", "rest.mpg"},
         JoinNames::Selection,
         {"teil.mpg", "rest.mpg"},
         {},
         false},
        {"the set's checksum file among the pieces is used, not joined",
         withSums,
         Pieces + QStringList{"x-bin.sha256"},
         JoinNames::Selection,
         Pieces,
         {},
         true},
        {"./NAME is NAME",
         threePieces,
         {"./x-bin.s0", "x-bin.s1", "./x-bin.s2"},
         JoinNames::Selection,
         Pieces,
         {},
         false},
        {"another file among the pieces",
         [this, threePieces] {
             // The name begins like a piece but goes on after the counter. It is reported and
             // still kept among the sources, behind the pieces, so the plan shows everything that
             // was named.
             threePieces();
             write("x-bin.s2.1", "backup");
         },
         Pieces + QStringList{"x-bin.s2.1"},
         JoinNames::Selection,
         Pieces + QStringList{"x-bin.s2.1"},
         {"NotAPiece x-bin.s2.1 of x-bin"},
         false},
        {"two sets",
         [this] {
             // Each set is complete in itself, so the mixture is the one thing to report. No order
             // across two sets is made up: the sources stay as named.
             for (const char* name : {"a-bin.s0", "a-bin.s1", "b-bin.s0", "b-bin.s1"})
                 write(name, "z");
         },
         {"a-bin.s0", "a-bin.s1", "b-bin.s0", "b-bin.s1"},
         JoinNames::Selection,
         {"a-bin.s0", "a-bin.s1", "b-bin.s0", "b-bin.s1"},
         {"SeveralSets a-bin,b-bin"},
         false},
        {"two widths of one stem",
         [this] {
             // One digit and two digits count as two ways of splitting. Both stems are x-bin, so
             // naming the sets by stem would say the same thing twice; each is named by its first
             // piece instead, s0 and s00, although no x-bin.s00 exists here.
             write("x-bin.s0", "z");
             write("x-bin.s01", "z");
         },
         {"x-bin.s0", "x-bin.s01"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s01"},
         {"SeveralSets x-bin.s0,x-bin.s00"},
         false},
        {"a piece beside, not named, without a checksum file",
         threePieces,
         {"x-bin.s0", "x-bin.s1"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s1"},
         {"NotSelected x-bin.s2"},
         false},
        {"a piece beside, not named, with the checksum file",
         withSums,
         {"x-bin.s0", "x-bin.s2"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s2"},
         {"NotSelected x-bin.s1"},
         true},
        {"a stray piece the checksum file does not list is none of the set",
         [this, withSums] {
             // The stray piece is written after the checksum file and so has no line in it.
             // Without that file, an unnamed piece beside the others is reported as NotSelected,
             // as in the row further up.
             withSums();
             write("x-bin.s3", "stray");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {},
         true},
        {"a gap",
         [this] {
             // The piece after the gap may be short because it is the last one present. The
             // missing s1 is therefore the single problem, found from the counters 0 and 2 alone.
             write("x-bin.s0", randomBytes(1024));
             write("x-bin.s2", "z");
         },
         {"x-bin.s0", "x-bin.s2"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s2"},
         {"NotWhole Missing x-bin.s1"},
         false},
        {"a piece gone since it was named is missing",
         [this] { write("x-bin.s0", randomBytes(1024)); },
         {"x-bin.s0", "x-bin.s1"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s1"},
         {"NotWhole Missing x-bin.s1"},
         false},
        {"a short middle piece",
         [this] {
             // The first piece sets the size: 1000 is less than 1024, so s1 is too short. The
             // single byte of s2 is fine, as it comes last.
             write("x-bin.s0", randomBytes(1024));
             write("x-bin.s1", randomBytes(1000));
             write("x-bin.s2", "z");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"NotWhole TooShort x-bin.s1"},
         false},
        {"a listed piece missing",
         [this, withSums] {
             // What is left, s0 and s1, has no gap and would pass as a whole set of two. It takes
             // the line of s2 in the checksum file to tell that something is gone, hence
             // ListedMissing and not Missing.
             withSums();
             QFile::remove(path("x-bin.s2"));
         },
         {"x-bin.s0", "x-bin.s1"},
         JoinNames::Selection,
         {"x-bin.s0", "x-bin.s1"},
         {"NotWhole ListedMissing x-bin.s2"},
         true},
        {"a named piece the checksum file does not list",
         [this, threePieces] {
             // Here the unlisted piece was named by the caller, so it cannot be passed over like
             // the stray one above: it stays a source and is reported.
             threePieces();
             writeChecksumsOf({"x-bin.s0", "x-bin.s1"});
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"NotWhole Unlisted x-bin.s2"},
         true},
        {"./NAME in the checksum file is NAME",
         [this, threePieces] {
             // The names are compared with the "./" taken off; otherwise no line would fit a piece
             // and the file would count as one that names none.
             threePieces();
             writeChecksumsOf(Pieces, "./");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {},
         true},
        {"one file named twice, by a link",
         [this] {
             // Two names with one identity: comparing the names would find nothing. The later name
             // comes first in the problem, followed by the earlier one it repeats.
             write("a.bin", "a");
             ASSERT_TRUE(makeHardLink(encodeFileName(path("a.bin")), encodeFileName(path("b.bin"))));
         },
         {"a.bin", "b.bin"},
         JoinNames::Selection,
         {"a.bin", "b.bin"},
         {"NamedTwice b.bin a.bin"},
         false},
        {"one file twice in a set found from one piece",
         [this] {
             // Nobody named the doubled file here, as the set was found from s0, so the kind is
             // SameFile and not NamedTwice. All three names show 1024 bytes, which keeps the size
             // rule out of it.
             write("x-bin.s0", randomBytes(1024));
             write("x-bin.s1", randomBytes(1024));
             ASSERT_TRUE(makeHardLink(encodeFileName(path("x-bin.s1")), encodeFileName(path("x-bin.s2"))));
         },
         {"x-bin.s0"},
         JoinNames::WholeSet,
         Pieces,
         {"SameFile x-bin.s2 x-bin.s1"},
         false},
        {"one file twice in a set, each confirmed by the checksum file",
         [this] {
             // The same files as in the row before, with a line for each name in the checksum
             // file. Both s1 and s2 are listed with the digest of the same bytes, and the doubling
             // is then accepted.
             write("x-bin.s0", randomBytes(1024));
             write("x-bin.s1", randomBytes(1024));
             ASSERT_TRUE(makeHardLink(encodeFileName(path("x-bin.s1")), encodeFileName(path("x-bin.s2"))));
             writeChecksumsOf(Pieces);
         },
         {"x-bin.s0"},
         JoinNames::WholeSet,
         Pieces,
         {},
         true},
        {"a piece standing for its whole set", threePieces, {"x-bin.s1"}, JoinNames::WholeSet, Pieces, {}, false},
        {"a file that belongs to no set",
         [this] { write("brief.txt", "b"); },
         {"brief.txt"},
         JoinNames::WholeSet,
         {"brief.txt"},
         {"NoSet brief.txt"},
         false},
        {"--as-named: exactly the names, in their order",
         withSums,
         {"x-bin.s1", "x-bin.sha256", "x-bin.s0"},
         JoinNames::AsNamed,
         {"x-bin.s1", "x-bin.sha256", "x-bin.s0"},
         {},
         false},
        {"an empty checksum file",
         [this, threePieces] {
             // In this row and the next ones the checksum file cannot be used. That is a problem
             // of its own; the sources are still found and ordered by their names, and the set
             // counts as having no checksums.
             threePieces();
             write("x-bin.sha256", "");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable Empty x-bin.sha256"},
         false},
        {"comments only",
         [this, threePieces] {
             // A comment and an empty line are both allowed, so this is no BadLine; the file just
             // holds no checksum.
             threePieces();
             write("x-bin.sha256", "# nur Kommentar\n\n");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable NoChecksumLine x-bin.sha256"},
         false},
        {"no line of a piece",
         [this, threePieces] {
             // Leaves the line for x.bin alone: well formed, but about no piece.
             threePieces();
             writeChecksumsOf({});
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable NamesNoPiece x-bin.sha256"},
         false},
        {"a line that is none",
         [this, threePieces] {
             // The comment is passed over and the second line, which holds no digest, is the
             // fault.
             threePieces();
             write("x-bin.sha256", "# Teile\nkeine Prüfsumme\n");
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable BadLine x-bin.sha256"},
         false},
        {"a named pipe as the checksum file",
         [this, threePieces] {
             // An ordinary open of a pipe for reading waits for a writer, and none comes here. A
             // plan that opened the file before looking at its type would hang instead of failing.
             threePieces();
             makeFifo(path("x-bin.sha256"));
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable NotRegular x-bin.sha256"},
         false},
        {"a link that leads nowhere as the checksum file",
         [this, threePieces] {
             // The name exists but cannot be opened through the link. It is reported as unreadable
             // and not treated as though no checksum file were there.
             threePieces();
             ASSERT_TRUE(makeSymlink("nirgends", encodeFileName(path("x-bin.sha256"))));
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {"ChecksumFileUnusable Unreadable x-bin.sha256"},
         false},
        {"another split's checksum file says nothing of the set",
         [this, threePieces] {
             threePieces();
             // This piece exists just long enough for its digest to be taken. Left in place it
             // would be a piece of a second width in the folder. Its two-digit name belongs to
             // another split than x-bin.s0, so the file is neither used nor reported, unlike one
             // that names no piece at all.
             write("x-bin.s00", "z");
             writeChecksumsOf({"x-bin.s00"});
             QFile::remove(path("x-bin.s00"));
         },
         Pieces,
         JoinNames::Selection,
         Pieces,
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Clears what the row before laid; a leftover piece or checksum file would change the
        // plan.
        removeAll();
        c.lay();
        // The last value leaves out the other naming schemes, and the size rule is the one that
        // accepts an empty last piece. Both are tested apart in the next test.
        const JoinPlan plan = planJoin(dirHandle(), {c.names, c.meaning, SizeRule::AsLargeAsTheFirst, false});
        EXPECT_EQ(plan.sourceNames(), c.sources);
        QStringList problems;
        for (const JoinProblem& problem : plan.problems)
            problems.append(describe(problem));
        // Compared as lists, so the order of the problems counts, and so does a problem too many.
        EXPECT_EQ(problems, c.problems);
        EXPECT_EQ(plan.hasChecksumsOfTheSet(), c.checksums);
        // Each source as it was found: its size, and its identity.
        for (const JoinSource& source : plan.sources) {
            // Looked up afresh, independent of the plan. A source that was named but is gone, such
            // as x-bin.s1 in the row of the vanished piece, has no facts, and then its present
            // flag is all there is to compare.
            const std::optional<FileFacts> facts = dirHandle().lookAt(source.name);
            EXPECT_EQ(source.present, facts.has_value()) << source.name.toStdString();
            if (facts) {
                EXPECT_EQ(source.size, facts->size);
                EXPECT_EQ(source.identity, facts->identity);
            }
        }
    }
}

// The size rule is the caller's: an empty last piece counts only as a split
// writes them; the other schemes only when asked for.
TEST_F(JoinPlanTest, SizeRuleAndSchemesAreTheCallers)
{
    write("x-bin.s0", randomBytes(1024));
    write("x-bin.s1", "");
    // Plans anew for every request, so the checks below differ in the request alone and not in the
    // files.
    const auto problemsOf = [this](const JoinRequest& request) {
        QStringList problems;
        for (const JoinProblem& problem : planJoin(dirHandle(), request).problems)
            problems.append(describe(problem));
        return problems;
    };
    const QStringList two{"x-bin.s0", "x-bin.s1"};
    // The same two files, 1024 bytes and none, under both rules: AsLargeAsTheFirst lets the empty
    // last piece pass, while AsSplitWrites reports it as Empty.
    EXPECT_EQ(problemsOf({two, JoinNames::Selection, SizeRule::AsLargeAsTheFirst, false}), QStringList());
    EXPECT_EQ(problemsOf({two, JoinNames::Selection, SizeRule::AsSplitWrites, false}),
              QStringList{"NotWhole Empty x-bin.s1"});
    write("urlaub.mkv.001", "u");
    write("urlaub.mkv.002", "u");
    // The last value of the request admits names like urlaub.mkv.001. With true, one name finds
    // both files; with false, the same name on the same files belongs to no set. The x-bin pieces
    // in the folder have another stem and do not matter.
    EXPECT_EQ(
        planJoin(dirHandle(), {{"urlaub.mkv.001"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, true}).sourceNames(),
        (QStringList{"urlaub.mkv.001", "urlaub.mkv.002"}));
    EXPECT_EQ(problemsOf({{"urlaub.mkv.001"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false}),
              QStringList{"NoSet urlaub.mkv.001"});
}

// The target may be no source and not the checksum file read, by identity:
// a link to either counts as it.
TEST_F(JoinPlanTest, TheTargetIsNoSourceAndNotTheChecksumFile)
{
    write("x-bin.s0", randomBytes(1024, 1));
    write("x-bin.s1", randomBytes(10, 2));
    writeChecksumsOf({"x-bin.s0", "x-bin.s1"});
    // Both links lead to a name in their own folder, so they resolve to the very piece and
    // checksum file that the plan reads.
    ASSERT_TRUE(makeSymlink("x-bin.s1", encodeFileName(path("zum-teil"))));
    ASSERT_TRUE(makeSymlink("x-bin.sha256", encodeFileName(path("zur-summe"))));
    const QStringList two{"x-bin.s0", "x-bin.s1"};
    // A problem gives the target as it was asked for, then the file it turned out to be:
    // "zum-teil" leads to x-bin.s1. The first target, x.bin, does not exist yet and so shares its
    // identity with nothing.
    const struct {
        const char* target;
        QStringList problems;
    } cases[] = {
        {"x.bin", {}},
        {"x-bin.s1", {"TargetIsSource x-bin.s1 x-bin.s1"}},
        {"zum-teil", {"TargetIsSource zum-teil x-bin.s1"}},
        {"x-bin.sha256", {"TargetIsChecksumFile x-bin.sha256 x-bin.sha256"}},
        {"zur-summe", {"TargetIsChecksumFile zur-summe x-bin.sha256"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Made anew for each row, because aimJoin adds its problems to the plan it is given; a
        // plan used again would carry those of the row before.
        JoinPlan plan = planJoin(dirHandle(), {two, JoinNames::Selection, SizeRule::AsSplitWrites, false});
        // Asked before the plan is aimed: the name comes from the set, x-bin giving x.bin, and not
        // from the target of the row.
        EXPECT_EQ(defaultTargetName(plan), QStringLiteral("x.bin"));
        aimJoin(plan, dirHandle(), dirHandle(), QString::fromUtf8(c.target));
        QStringList problems;
        for (const JoinProblem& problem : plan.problems)
            problems.append(describe(problem));
        EXPECT_EQ(problems, c.problems);
    }
}

// The checksum file is read as a stream: what does not concern the set's
// pieces is not kept, however much there is of it.
TEST_F(JoinPlanTest, TheChecksumFileKeepsOnlyWhatConcernsTheSet)
{
    write("x-bin.s0", randomBytes(1024, 1));
    write("x-bin.s1", randomBytes(10, 2));
    // The names of these 20,000 lines are what makes them foreign. Their digests repeat, since
    // char(i) takes no more than 256 values, and that does no harm as none is looked at.
    QList<ChecksumLine> lines;
    for (int i = 0; i < 20'000; ++i)
        lines.append({QByteArray(32, char(i)), QStringLiteral("fremd-%1.bin").arg(i)});
    for (const char* piece : {"x-bin.s0", "x-bin.s1"})
        lines.append({Sha256::of(readFile(path(piece))), QString::fromLatin1(piece)});
    // Listed far beyond the pieces present: only the lowest such counts.
    lines.append({QByteArray(32, 'a'), QStringLiteral("x-bin.s9")});
    // Stands after x-bin.s9 although its counter is lower, so keeping the first one found beyond
    // the pieces would give 9 and fail.
    lines.append({QByteArray(32, 'b'), QStringLiteral("x-bin.s5")});
    // The file opens with a comment of three million characters in a single line. It has to be
    // passed over as a comment, however many reads it spans, and must not be taken for a bad line.
    write("x-bin.sha256",
          QByteArray("# ").append(QByteArray(3'000'000, 'k')).append('\n') + formatChecksumLines(lines));
    const JoinPlan plan =
        planJoin(dirHandle(), {{"x-bin.s0", "x-bin.s1"}, JoinNames::Selection, SizeRule::AsSplitWrites, false});
    ASSERT_TRUE(plan.hasChecksumsOfTheSet());
    // Counters 0 and 1 are the pieces present and 5 is the lowest listed beyond them; 9 is
    // dropped.
    EXPECT_EQ(plan.checksums->listed, (ListedCounters{0, 1, 5}));
    // Digests are kept for the two pieces that are there, not for s5 or s9.
    EXPECT_EQ(plan.checksums->digests.size(), 2);
    // A line that names no piece could be that of the whole file. All 20,000 foreign lines
    // qualify, and two of them are enough to know that there is no single one.
    EXPECT_EQ(plan.checksums->wholeLines.size(), 2) << "more than one is as good as many";
    // Lines are counted even where they are not kept: 20,000 foreign ones, two for the pieces
    // present and two for s9 and s5. The long comment does not count.
    EXPECT_EQ(plan.checksums->checksumLines, 20'004);
    ASSERT_EQ(plan.problems.size(), 1);
    EXPECT_EQ(describe(plan.problems.first()), QStringLiteral("NotWhole ListedMissing x-bin.s5"));
}

// Whether checking each source against its listed digest checks every
// byte: not where one source has no line, nor where no checksum file lists
// the set at all.
TEST_F(JoinPlanTest, AChecksumFileListsEverySourceOrLeavesTheWholeToSettleIt)
{
    write("x-bin.s0", randomBytes(1024, 1));
    write("x-bin.s1", randomBytes(1024, 2));
    write("x-bin.s2", randomBytes(10, 3));
    // One piece stands for the set, so the sources are those found on the disk, and it is these
    // that the lines are held against.
    const JoinRequest request{{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false};
    EXPECT_FALSE(listsEverySource(planJoin(dirHandle(), request))) << "no checksum file";
    writeChecksumsOf(Pieces);
    EXPECT_TRUE(listsEverySource(planJoin(dirHandle(), request)));
    // Replaces the full list. The bytes of s1 are unchanged and it is still there, but it has no
    // digest to be checked by, and one such source is enough for the answer to be no.
    writeChecksumsOf({"x-bin.s0", "x-bin.s2"});
    EXPECT_FALSE(listsEverySource(planJoin(dirHandle(), request))) << "x-bin.s1 has no line";
}

// The set's PAR2 set lists its members: a piece it describes that is not
// there is one to rebuild, as far as its recovery blocks go, and its files
// among the names are read, never joined; PAR2 files of the stem that
// describe other files are said and not used.
TEST_F(JoinPlanTest, ThePar2SetListsTheMembersAndWhatToRebuild)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"};
    // With blocks of 1024 bytes each piece takes exactly one block, the last of 100 bytes
    // included. A count of lost pieces is therefore also the count of blocks needed.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        writeFile(path(pieces[i]), randomBytes(i < 3 ? 1024 : 100, int(i)));
    // Needs the files in place, as par2 reads them in this folder. With one block it writes the
    // index, x-bin.par2, and x-bin.vol0+1.par2 with the recovery block. The ASSERT ends the lambda
    // alone, not the test.
    const auto create = [&](const QString& index, const QStringList& files, int blocks) {
        const Par2Run run = runPar2(
            dirPath(), QStringList{"create", "-q", "-s1024", QStringLiteral("-c%1").arg(blocks), "-n1", index} + files);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    };
    create(QStringLiteral("x-bin.par2"), pieces, 1);
    QFile::remove(path("x-bin.s3")); // the last: only the PAR2 set tells it is missing
    // Both PAR2 files are among the names on purpose: they must turn up in recovery->files and not
    // in sourceNames().
    JoinPlan plan = planJoin(dirHandle(),
                             {{"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.par2", "x-bin.vol0+1.par2"},
                              JoinNames::Selection,
                              SizeRule::AsSplitWrites,
                              false});
    ASSERT_TRUE(plan.recovery.has_value());
    EXPECT_EQ(plan.recovery->name, QStringLiteral("x-bin.par2"));
    EXPECT_EQ(plan.recovery->files, QStringList({"x-bin.par2", "x-bin.vol0+1.par2"}));
    // The pieces are those the PAR2 set describes, so the missing s3 is among them, while the
    // sources further down hold just what is there.
    EXPECT_EQ(plan.recovery->pieces, pieces);
    EXPECT_EQ(plan.recovery->missing, QStringList{"x-bin.s3"});
    // One piece is gone, it takes one block, and one recovery block is there: just enough, so the
    // problem is Rebuildable and not NotWhole.
    EXPECT_EQ(plan.recovery->shortfall(), (Par2Shortfall{1, 1, 1}));
    EXPECT_EQ(plan.sourceNames(), QStringList({"x-bin.s0", "x-bin.s1", "x-bin.s2"}));
    QStringList problems;
    for (const JoinProblem& problem : plan.problems)
        problems.append(describe(problem));
    EXPECT_EQ(problems, QStringList{"Rebuildable x-bin.s3"});

    // One more missing than the blocks: not whole.
    QFile::remove(path("x-bin.s1"));
    // Now s1 and s3 are gone: two blocks needed against one. The PAR2 files are not named this
    // time and are found beside the pieces. The two kinds exclude each other here, so Rebuildable
    // must be absent.
    plan = planJoin(dirHandle(), {{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false});
    ASSERT_TRUE(plan.recovery.has_value());
    EXPECT_FALSE(plan.recovery->canRebuild());
    ASSERT_NE(plan.problem(JoinProblem::Kind::NotWhole), nullptr);
    EXPECT_EQ(plan.problem(JoinProblem::Kind::Rebuildable), nullptr);

    // The stem's PAR2 files, of other files.
    for (const QString& name : QDir(dirPath()).entryList({"*.par2"}, QDir::Files))
        QFile::remove(path(name));
    // Same sizes and seeds as at the start, which makes the set whole again. Any problem in the
    // plan below could then come from the PAR2 file alone.
    writeFile(path("x-bin.s1"), randomBytes(1024, 1));
    writeFile(path("x-bin.s3"), randomBytes(100, 3));
    writeFile(path("y.bin"), randomBytes(500, 9));
    // The file bears the stem of the set but describes y.bin. It is remembered by name in
    // par2OfOtherFiles and is no problem, since the pieces join without it.
    create(QStringLiteral("x-bin.par2"), {"y.bin"}, 1);
    plan = planJoin(dirHandle(), {{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false});
    EXPECT_FALSE(plan.recovery.has_value());
    EXPECT_EQ(plan.par2OfOtherFiles, std::optional<QString>(QStringLiteral("x-bin.par2")));
    EXPECT_TRUE(plan.problems.isEmpty());
}

// The names a PAR2 set holds stand for the files of the set's folder by
// their last part, whatever folders they give (par2 create -B stores
// "set/x-bin.s0"); a set with a name whose last part is none, or with two
// names of one piece, describes other files.
TEST_F(JoinPlanTest, Par2NamesStandForThePiecesByTheirLastPart)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    // Kept in memory because the PAR2 sets below are built from these bytes and not from files:
    // stored names such as C:\Sicherung\x-bin.s1 belong to no file that par2 could read here.
    QList<QByteArray> bytes;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bytes.append(randomBytes(i < 2 ? 1024 : 100, int(30 + i)));
        write(pieces[i], bytes[i]);
    }
    // Both kinds of slash part a name: "set/sub\x-bin.s2" gives x-bin.s2. The last part of
    // "x-bin.s2/.." is "..", that of "x-bin.s2/" is empty, and neither names a file. In the last
    // row two names come down to x-bin.s0 and none to x-bin.s1.
    const struct {
        const char* what;
        QStringList stored;
        bool ofTheSet;
    } cases[] = {
        {"bare names", pieces, true},
        {"with folders", {"set/x-bin.s0", "/media/stick/set/x-bin.s1", "../x-bin.s2"}, true},
        {"with backslashes", {"set\\x-bin.s0", "C:\\Sicherung\\x-bin.s1", "set/sub\\x-bin.s2"}, true},
        {"a last part that is a folder", {"x-bin.s0", "x-bin.s1", "x-bin.s2/.."}, false},
        {"a name that ends in a slash", {"x-bin.s0", "x-bin.s1", "x-bin.s2/"}, false},
        {"two names of one piece", {"a/x-bin.s0", "b/x-bin.s0", "x-bin.s2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Par2Input> inputs;
        QByteArray all;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Besides name and size, an input needs the MD5 of its beginning: at most
            // Par2HeadBytes, and less for a shorter piece, hence the minimum.
            inputs.push_back({c.stored[i], bytes[i].size(),
                              Md5::of(bytes[i].constData(), std::min<qsizetype>(bytes[i].size(), Par2HeadBytes))});
            // The encoder gets the contents as one run of bytes and knows the borders from the
            // sizes, so the order must be that of the inputs.
            all += bytes[i];
        }
        Par2Encoder encoder(inputs, 1024, 1);
        encoder.add(all.constData(), all.size());
        ASSERT_TRUE(encoder.finish());
        // Takes the place of the index of the row before. The index alone will do, since no piece
        // is missing and no recovery block is called for.
        write(u8("x-bin.par2"), encoder.indexFile());
        const JoinPlan plan =
            planJoin(dirHandle(), {{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false});
        if (c.ofTheSet) {
            ASSERT_TRUE(plan.recovery.has_value());
            // The bare names of the pieces are expected, whatever folders were stored with them.
            EXPECT_EQ(plan.recovery->pieces, pieces);
            EXPECT_TRUE(plan.recovery->missing.isEmpty());
            EXPECT_TRUE(plan.recovery->damaged.isEmpty());
            EXPECT_FALSE(plan.par2OfOtherFiles.has_value());
        } else {
            EXPECT_FALSE(plan.recovery.has_value());
            EXPECT_EQ(plan.par2OfOtherFiles, std::optional<QString>(u8("x-bin.par2")));
        }
    }
}

// Reading the pieces tells each one's state by the PAR2 set's hashes; where
// every piece is there and not one matches, the set is another split's of
// the same names and sizes, with nothing to rebuild. A plan asked for
// without a PAR2 set looks for none.
TEST_F(JoinPlanTest, ReadingThePiecesTellsAPar2SetOfAnotherSplit)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    // The seed moves the contents and leaves names and sizes alone: seeds 30 to 32 are the pieces
    // the PAR2 set is made from, 40 to 42 another split that looks the same from outside.
    const auto writePieces = [&](int seed) {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            writeFile(path(pieces[i]), randomBytes(i < 2 ? 1024 : 300, seed + int(i)));
    };
    writePieces(30);
    const Par2Run run = runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c1", "-n1", "x-bin.par2"} + pieces);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QByteArray sound = readFile(path("x-bin.s1"));
    const JoinRequest wholeSet{{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false};
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList missing;
        QStringList damaged;
        bool ofOtherFiles;
    };
    const Case cases[] = {
        {"sound", [] {}, {}, {}, false},
        {"one damaged",
         [&] {
             QByteArray bytes = sound;
             // One bit changes and the size does not, so the hashes are the only way to notice it.
             bytes[5] = char(bytes[5] ^ 1);
             writeFile(path("x-bin.s1"), bytes);
         },
         {},
         {"x-bin.s1"},
         false},
        {"one lost", [&] { QFile::remove(path("x-bin.s1")); }, {"x-bin.s1"}, {}, false},
        {"another split of the same sizes", [&] { writePieces(40); }, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const JoinPlan plan = planJoin(dirHandle(), wholeSet);
        // Holds in the row of the other split too: names and sizes fit, and planJoin does not tell
        // the difference. It takes the read in checkRecovery.
        ASSERT_TRUE(plan.recovery.has_value());
        const RecoveryCheck found = checkRecovery(dirHandle(), plan);
        EXPECT_EQ(found.missing, c.missing);
        EXPECT_EQ(found.damaged, c.damaged);
        EXPECT_EQ(found.ofOtherFiles, c.ofOtherFiles);
        // In the last row nothing counts as missing or damaged, so whole() is true although not
        // one piece matched. A caller has to look at ofOtherFiles as well.
        EXPECT_EQ(found.whole(), c.missing.isEmpty() && c.damaged.isEmpty());
        writePieces(30);
    }

    // Pieces that do not fit the PAR2 set, which is still in the folder. With recovery switched
    // off the plan must not mention it in either field.
    writePieces(40);
    JoinRequest without = wholeSet;
    without.recovery = false;
    const JoinPlan plan = planJoin(dirHandle(), without);
    EXPECT_FALSE(plan.recovery.has_value());
    EXPECT_FALSE(plan.par2OfOtherFiles.has_value());
    EXPECT_EQ(plan.sourceNames(), pieces);
    EXPECT_TRUE(plan.problems.isEmpty());
}

// Once the pieces are read against the PAR2 set (and the checksum file,
// where one lists them), the plan says what the read found: what to
// rebuild, a set beyond its recovery data, a piece the two disagree on, or
// a PAR2 set that is another's after all, whether pieces are missing or
// not, and then the plan as without it.
TEST_F(JoinPlanTest, ReadingThePiecesSettlesWhatThePar2SetMayRebuild)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"};
    const auto writePieces = [&](int seed) {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            write(pieces[i], randomBytes(i < 3 ? 1024 : 100, seed + int(i)));
    };
    // Flips one bit of what is on the disk now and keeps the size. A second call on the same piece
    // would undo the first, and the piece needs at least ten bytes.
    const auto damage = [&](const QString& name) {
        QByteArray bytes = readFile(path(name));
        bytes[9] = char(bytes[9] ^ 0x10);
        write(name, bytes);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList problems;
        QStringList disagreeing;
        std::optional<Par2Shortfall> shortfall;
        bool ofOtherFiles;
    };
    // Every change starts from sound pieces and a checksum file that fits them. In the second row
    // damage() therefore puts the piece at odds with both files, and two agreeing witnesses make
    // it Rebuildable.
    const Case cases[] = {
        {"sound", [] {}, {}, {}, std::nullopt, false},
        {"one damaged, by both", [&] { damage("x-bin.s1"); }, {"Rebuildable x-bin.s1"}, {}, std::nullopt, false},
        {"one damaged by the PAR2 set only",
         [&] {
             // Written after the damage, the checksum file confirms the damaged bytes, and the
             // PAR2 set alone objects. Neither is believed over the other: the piece is reported
             // as disputed.
             damage("x-bin.s1");
             writeChecksumsOf(pieces);
         },
         {"ChecksumsDisagree x-bin.s1 x-bin.par2"},
         {"x-bin.s1"},
         std::nullopt,
         false},
        {"the checksum file wrong on one",
         [&] {
             const QByteArray s2 = readFile(path("x-bin.s2"));
             // The other way round: the digest is taken while s2 holds other bytes, which are then
             // put back. The PAR2 set finds the piece sound and the checksum file does not.
             write("x-bin.s2", "anders");
             writeChecksumsOf(pieces);
             write("x-bin.s2", s2);
         },
         {"ChecksumsDisagree x-bin.s2 x-bin.par2"},
         {"x-bin.s2"},
         std::nullopt,
         false},
        {"two lost and one damaged, two blocks",
         [&] {
             // The damaged piece counts like the lost ones: three pieces, three blocks needed, two
             // there. The problem names the first missing piece, and the shortfall carries the
             // full count.
             QFile::remove(path("x-bin.s0"));
             QFile::remove(path("x-bin.s1"));
             damage("x-bin.s2");
         },
         {"NotWhole Missing x-bin.s0"},
         {},
         Par2Shortfall{3, 3, 2},
         false},
        {"another split's pieces, one missing",
         [&] {
             // None of the three pieces left matches, so the PAR2 set is dropped although one is
             // missing. The checksum file of the first split still lists s3, which is why the kind
             // is ListedMissing and not Missing as in the row before.
             writePieces(60);
             QFile::remove(path("x-bin.s3"));
         },
         {"NotWhole ListedMissing x-bin.s3"},
         {},
         std::nullopt,
         true},
        {"every piece contradicted by the checksum file",
         [&] {
             // The sums are taken from other contents, then the sound pieces return. The PAR2 set
             // now matches every piece and the checksum file none. With all of them in dispute it
             // is the PAR2 set that is set aside, and no problem remains.
             const QList<QByteArray> sound{readFile(path("x-bin.s0")), readFile(path("x-bin.s1")),
                                           readFile(path("x-bin.s2")), readFile(path("x-bin.s3"))};
             writePieces(70);
             writeChecksumsOf(pieces);
             for (qsizetype i = 0; i < pieces.size(); ++i)
                 write(pieces[i], sound[i]);
         },
         {},
         {},
         std::nullopt,
         true},
    };
    // The pieces have to be there before par2 runs. Two recovery blocks are made, so up to two of
    // the four pieces can be rebuilt, each being one block.
    writePieces(50);
    const Par2Run run = runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c2", "-n1", "x-bin.par2"} + pieces);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QMap<QString, QByteArray> whole;
    for (const QString& name : pieces)
        whole.insert(name, readFile(path(name)));
    const JoinRequest wholeSet{{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: first the sound bytes, then a checksum file that fits them, then the
        // change of the row, which may rewrite either.
        for (const QString& name : pieces)
            write(name, whole.value(name));
        writeChecksumsOf(pieces);
        c.change();
        JoinPlan plan = planJoin(dirHandle(), wholeSet);
        ASSERT_TRUE(plan.recovery.has_value());
        // Changes the plan in place, so everything below looks at the plan after the read, and the
        // recovery seen just before may be gone.
        checkAgainstRecovery(dirHandle(), wholeSet, plan);
        QStringList problems;
        for (const JoinProblem& problem : plan.problems)
            problems.append(describe(problem));
        EXPECT_EQ(problems, c.problems);
        EXPECT_EQ(plan.par2OfOtherFiles.has_value(), c.ofOtherFiles);
        // The two fields take turns: a PAR2 set found to be another's leaves its name in
        // par2OfOtherFiles and recovery empty.
        ASSERT_EQ(plan.recovery.has_value(), !c.ofOtherFiles);
        for (const JoinProblem& problem : plan.problems) {
            if (problem.kind == JoinProblem::Kind::ChecksumsDisagree) {
                // A dispute names both sides: the PAR2 index is in the described line, and the
                // checksum file is in listedIn, which describe() leaves out.
                EXPECT_EQ(problem.listedIn, QStringLiteral("x-bin.sha256"));
            }
        }
        // There is no recovery left in these rows, so nothing below may be read.
        if (c.ofOtherFiles)
            continue;
        ASSERT_TRUE(plan.recovery->checked.has_value());
        EXPECT_EQ(plan.recovery->checked->disagreeing, c.disagreeing);
        EXPECT_EQ(plan.recovery->checked->shortfall, c.shortfall);
        // After the read the shortfall is set just where the blocks do not suffice; a sound or
        // disputed set has none and counts as one that can be rebuilt.
        EXPECT_EQ(plan.recovery->canRebuild(), !c.shortfall);
    }
}

// A piece that the listing of the set leaves out is named with the file
// whose listing it is: the PAR2 set's where it alone lists the pieces.
TEST_F(JoinPlanTest, APieceNotListedIsNamedWithTheFileThatListsTheSet)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    for (qsizetype i = 0; i < pieces.size(); ++i)
        write(pieces[i], randomBytes(i < 2 ? 1024 : 100, 80 + int(i)));
    const Par2Run run = runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c1", "-n1", "x-bin.par2"} + pieces);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Written after the PAR2 set was made, which therefore does not describe it.
    write("x-bin.s3", randomBytes(50, 90));
    const JoinRequest wholeSet{{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false};
    struct Case {
        const char* what;
        QStringList listedBySums; // empty: no checksum file
        QString listedIn;
    };
    // In the second row the checksum file does list x-bin.s3, so the PAR2 set is the one listing
    // that leaves it out, and it must be the one named.
    const Case cases[] = {
        {"the PAR2 set alone", {}, "x-bin.par2"},
        {"with a checksum file that lists the stray piece",
         {"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"},
         "x-bin.par2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row decides for itself whether there is a checksum file. In the first row there is
        // nothing to remove, and the failed remove is of no consequence.
        QFile::remove(path("x-bin.sha256"));
        if (!c.listedBySums.isEmpty())
            writeChecksumsOf(c.listedBySums);
        const JoinPlan plan = planJoin(dirHandle(), wholeSet);
        const JoinProblem* problem = plan.problem(JoinProblem::Kind::NotWhole);
        ASSERT_NE(problem, nullptr);
        // The described line is the same in every case and does not show whose listing it is, so
        // listedIn is checked on its own.
        EXPECT_EQ(describe(*problem), QStringLiteral("NotWhole Unlisted x-bin.s3"));
        EXPECT_EQ(problem->listedIn, c.listedIn);
    }
    // Without a PAR2 set, the checksum file's listing speaks.
    QFile::remove(path("x-bin.par2"));
    // The volume goes as well as the index, so that no PAR2 file of this stem is left to list the
    // pieces.
    QFile::remove(path("x-bin.vol0+1.par2"));
    // Replaces the list of the last row, which had a line for x-bin.s3; with that one the piece
    // would not be unlisted.
    writeChecksumsOf(pieces);
    const JoinPlan plan = planJoin(dirHandle(), wholeSet);
    const JoinProblem* problem = plan.problem(JoinProblem::Kind::NotWhole);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(describe(*problem), QStringLiteral("NotWhole Unlisted x-bin.s3"));
    EXPECT_EQ(problem->listedIn, QStringLiteral("x-bin.sha256"));
}

} // namespace
} // namespace teilomat
