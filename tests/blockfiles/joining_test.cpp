// The staged join as the command line runs it, reading only: sources the
// window could not open, sizes and identities held to the plan.
#include "blockfiles/joinplan.h"
#include "blockfiles/stagedjoin.h"
#include "blockfiles/staging.h"

#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include "support/par2judge.h"
#include "support/testkit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

class JoiningTest : public TempDirTest {
protected:
    JoinPlan planOf(const QStringList& names) const
    {
        return planJoin(dirHandle(), {names, JoinNames::AsNamed, SizeRule::AsSplitWrites, false});
    }
    static QStringList filesHere() { return QDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }
};

// The window opens every source for writing too, so a read-only one is
// refused; the command line reads only, so pieces on read-only media join.
// Either way nothing stands under the target's name unless the join is
// whole.
TEST_F(JoiningTest, ReadOnlySourceJoinsOnlyWhenReadForReadingOnly)
{
    const struct {
        SourceAccess access;
        std::optional<IoErrorKind> kind; // of the error raised, nothing for none
        bool targetExists;               // "ziel" afterwards
    } cases[] = {
        {SourceAccess::ReadOnly, {}, true},
        {SourceAccess::ReadWrite, IoErrorKind::AccessDenied, false},
    };
    writeFile("a", "erste ");
    writeFile("b", "gesperrt ");
    writeFile("c", "letzte");
    setReadOnly("b");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access == SourceAccess::ReadOnly ? "reading only" : "reading and writing");
        deleteFile("ziel");
        const int descriptors = openDescriptorCount();
        StagedJoin join;
        {
            StagedFiles staged(dirHandle(), Durability::Normal);
            EXPECT_EQ(
                ioErrorKindOf([&] {
                    join = joinStaged(dirHandle(), planOf({"a", "b", "c"}), staged, "ziel", {}, c.access, nullptr, {});
                }),
                c.kind);
        }
        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(fileExists("ziel"), c.targetExists);
        if (!c.kind) {
            EXPECT_EQ(readFile("ziel"), QByteArray("erste gesperrt letzte"));
            EXPECT_EQ(join.sourcesRead.keys().size(), 3);
            for (const char* name : {"a", "b", "c"})
                EXPECT_EQ(join.sourcesRead.value(name), fileIdentity(name)) << name;
            EXPECT_EQ(join.written, fileIdentity("ziel"));
        }
        EXPECT_EQ(filesHere(), c.targetExists ? QStringList({"a", "b", "c", "ziel"}) : QStringList({"a", "b", "c"}));
        EXPECT_EQ(readFile("b"), QByteArray("gesperrt "));
    }
}

// Reading only, a source is held to the plan as well: one that is longer
// by then, or another file, stops the join with its name.
TEST_F(JoiningTest, ASourceNotAsPlannedStopsAJoinThatReadsOnly)
{
    writeFile("a", "erste ");
    writeFile("b", "zweite");
    const JoinPlan plan = planOf({"a", "b"});
    for (const QByteArray& later : {QByteArray("zweite!"), QByteArray("zweit")}) {
        SCOPED_TRACE(later.toStdString());
        writeFile("b", later);
        StagedFiles staged(dirHandle(), Durability::Normal);
        const StagedJoin join = joinStaged(dirHandle(), plan, staged, "ziel", {}, SourceAccess::ReadOnly, nullptr, {});
        EXPECT_EQ(join.result, StagedJoin::Result::SourceChanged);
        EXPECT_EQ(join.changedSource, QStringLiteral("b"));
        EXPECT_EQ(filesHere(), (QStringList{"a", "b"}));
    }
}

// A join to a stream stages nothing: a check that finds a source differing
// from the checksum file stops it before any of that source's bytes, the
// sources before it written, as a check that raises does; it sees each
// source in order, as the join opened it. A source no longer as planned
// stops it there too.
TEST_F(JoiningTest, AJoinToAStreamWritesOnlyWhatTheCheckLets)
{
    class RefusingCheck : public SourceCheck {
    public:
        RefusingCheck(qsizetype refused, bool raises) : refused_(refused), raises_(raises) {}
        SourceVerdict check(qsizetype index, const File& source) override
        {
            seen.append({index, source.identity()});
            if (index == refused_ && raises_)
                throw IoError(IoErrorKind::InvalidNumericInput);
            return {index == refused_, false};
        }
        QList<std::pair<qsizetype, FileIdentity>> seen;

    private:
        qsizetype refused_;
        bool raises_;
    };
    writeFile("a", "erste ");
    writeFile("b", "zweite ");
    writeFile("c", "letzte");
    const JoinPlan plan = planOf({"a", "b", "c"});
    const struct {
        qsizetype refused; // -1: none
        bool raises;
        QByteArray written;
    } cases[] = {
        {-1, false, "erste zweite letzte"}, {1, false, "erste "}, {0, false, ""}, {1, true, "erste "}, {0, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused + (c.raises ? 10 : 0));
        RefusingCheck check(c.refused, c.raises);
        const QString written = QDir::temp().filePath(u8("teilomat-strom-%1").arg(c.refused));
        {
            File stream = File::create(written);
            EXPECT_EQ(ioErrorKindOf([&] {
                          const StreamJoin join =
                              joinToStream(dirHandle(), plan, stream, SourceAccess::ReadOnly, nullptr, &check);
                          EXPECT_EQ(join.result,
                                    c.refused < 0 ? StreamJoin::Result::Joined : StreamJoin::Result::ChecksumsDiffer);
                          EXPECT_EQ(join.source,
                                    c.refused < 0 ? QString() : QString(QChar(char16_t(u'a' + c.refused))));
                      }),
                      c.raises ? std::optional(IoErrorKind::InvalidNumericInput) : std::nullopt);
        }
        EXPECT_EQ(readFile(written), c.written);
        ASSERT_TRUE(QFile::remove(written));
        const qsizetype checked = c.refused < 0 ? 3 : c.refused + 1;
        ASSERT_EQ(check.seen.size(), checked);
        const char* const names[] = {"a", "b", "c"};
        for (qsizetype i = 0; i < checked; ++i) {
            EXPECT_EQ(check.seen[i].first, i);
            EXPECT_EQ(check.seen[i].second, fileIdentity(names[i]));
        }
        EXPECT_EQ(filesHere(), (QStringList{"a", "b", "c"})) << "nothing staged";
    }

    writeFile("b", "zweite, länger");
    File stream = File::create(dirHandle(), "strom");
    const StreamJoin changed = joinToStream(dirHandle(), plan, stream, SourceAccess::ReadOnly, nullptr, nullptr);
    stream.close();
    EXPECT_EQ(changed.result, StreamJoin::Result::SourceChanged);
    EXPECT_EQ(changed.source, QStringLiteral("b"));
    EXPECT_TRUE(readFile("strom").startsWith("erste ")) << "what left before stays";
}

// A source the check finds differing from the plan's PAR2 set is not
// rebuilt into a stream: the join reads the whole set and stops there with
// what it needs, the shortfall where its recovery data cannot rebuild it;
// where not one piece matches, the PAR2 set is another's and the join goes
// on without it; a piece sound when read again changed meanwhile.
TEST_F(JoiningTest, AJoinToAStreamStopsAtAPieceThePar2SetFindsDamaged)
{
    class Par2Check : public SourceCheck {
    public:
        explicit Par2Check(std::function<bool(qsizetype)> differs) : differs_(std::move(differs)) {}
        SourceVerdict check(qsizetype index, const File&) override { return {false, differs_(index)}; }

    private:
        std::function<bool(qsizetype)> differs_;
    };
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    const auto writePieces = [&](int seed) {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            writeFile(pieces[i], randomBytes(i < 2 ? 1024 : 300, seed + int(i)));
    };
    writePieces(30);
    const Par2Run run = runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c1", "-n1", "x-bin.par2"} + pieces);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const auto damage = [&](const char* piece) {
        QByteArray bytes = readFile(piece);
        bytes[5] = char(bytes[5] ^ 1);
        writeFile(piece, bytes);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(qsizetype)> differs;
        StreamJoin::Result result;
        QStringList damaged;
        std::optional<Par2Shortfall> shortfall;
        bool otherFiles;
    };
    const Case cases[] = {
        {"one damaged",
         [&] { damage("x-bin.s1"); },
         [](qsizetype i) { return i == 1; },
         StreamJoin::Result::Damaged,
         {"x-bin.s1"},
         std::nullopt,
         false},
        {"two damaged, one recovery block",
         [&] {
             damage("x-bin.s1");
             damage("x-bin.s2");
         },
         [](qsizetype i) { return i >= 1; },
         StreamJoin::Result::Damaged,
         {"x-bin.s1", "x-bin.s2"},
         Par2Shortfall{2, 2, 1},
         false},
        {"sound when read again",
         [] {},
         [](qsizetype i) { return i == 1; },
         StreamJoin::Result::SourceChanged,
         {},
         std::nullopt,
         false},
        {"another split of the same sizes",
         [&] { writePieces(40); },
         [](qsizetype) { return true; },
         StreamJoin::Result::Joined,
         {},
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const JoinPlan plan =
            planJoin(dirHandle(), {{"x-bin.s0"}, JoinNames::WholeSet, SizeRule::AsSplitWrites, false});
        ASSERT_TRUE(plan.recovery.has_value());
        QByteArray expected = readFile("x-bin.s0");
        if (c.result == StreamJoin::Result::Joined)
            expected += readFile("x-bin.s1") + readFile("x-bin.s2");
        Par2Check check(c.differs);
        StreamJoin join;
        {
            File stream = File::create(dirHandle(), "strom");
            join = joinToStream(dirHandle(), plan, stream, SourceAccess::ReadOnly, nullptr, &check);
        }
        EXPECT_EQ(join.result, c.result);
        EXPECT_EQ(join.source, c.result == StreamJoin::Result::Joined ? QString() : QStringLiteral("x-bin.s1"));
        if (c.result == StreamJoin::Result::Damaged) {
            EXPECT_EQ(join.rebuild.damaged, c.damaged);
            EXPECT_EQ(join.rebuild.missing, QStringList());
            EXPECT_EQ(join.rebuild.shortfall, c.shortfall);
        }
        EXPECT_EQ(join.par2OfOtherFiles, c.otherFiles);
        EXPECT_EQ(readFile("strom"), expected) << "the pieces before it, nothing rebuilt";
        ASSERT_TRUE(QFile::remove("strom"));
        writePieces(30);
    }
}

} // namespace
} // namespace teilomat
