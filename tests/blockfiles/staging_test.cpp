// Staged files: a commit that moves old files aside leaves the old ones or
// the new ones, and what a run killed at any point leaves, the next run in
// the directory clears away by its lock and its note, never touching the
// files of a run that still lives.

#include "blockfiles/staging.h"

#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/signalaids.h"

#include "support/testkit.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace teilomat {
namespace {

using namespace testkit;

const QStringList Names{"v-bin.s1", "v-bin.s2", "v-bin.sha256", "v-bin.s0"}; // in the order of a commit

QByteArray oldContent(const QString& name)
{
    return "old " + name.toUtf8();
}

QByteArray newContent(const QString& name)
{
    return "new " + name.toUtf8();
}

class StagingTest : public FaultSeamTest {
protected:
    void layOldSet()
    {
        for (const QString& name : Names) {
            QFile::remove(name); // a new file of a run before, read-only perhaps
            writeFile(name, oldContent(name));
        }
    }

    // Writes the new files under their hidden names.
    static void stage(StagedFiles& staged)
    {
        for (const QString& name : Names) {
            File file = staged.create(name);
            const QByteArray bytes = newContent(name);
            ASSERT_EQ(file.write(bytes.constData(), bytes.size()), bytes.size());
            file.close();
        }
    }

    // Each name with what it holds: the old file, the new one, or nothing.
    static QStringList standing()
    {
        QStringList result;
        for (const QString& name : Names) {
            if (!QFileInfo::exists(name))
                result.append(name + QStringLiteral(": -"));
            else
                result.append(
                    name + (readFile(name) == oldContent(name) ? QStringLiteral(": old") : QStringLiteral(": new")));
        }
        return result;
    }

    static QStringList all(const char* state)
    {
        QStringList result;
        for (const QString& name : Names)
            result.append(name + QStringLiteral(": ") + QString::fromLatin1(state));
        return result;
    }

    // Gives the run's hidden files a read-only mode, as a rebuilt piece
    // takes the mode of the one it replaces: still the run's to remove.
    static void makeStagedFilesReadOnly()
    {
        for (const QString& name : filesInCurrentDirectory())
            if (isStagedName(name))
                setReadOnly(name);
    }

    // A run killed on the spot at this point of its commit, then the next
    // run's recovery.
    void runKilledAt(qsizetype killAt, bool readOnly);

    // The hidden files and locks that stand in the directory.
    static QStringList hiddenFiles()
    {
        QStringList hidden;
        for (const QString& name : filesInCurrentDirectory())
            if (name.startsWith(u'.'))
                hidden.append(name);
        return hidden;
    }
};

TEST_F(StagingTest, CommitMovesTheOldFilesAsideAndDeletesThemAtTheEnd)
{
    layOldSet();
    StagedFiles staged(dirHandle());
    stage(staged);
    EXPECT_EQ(staged.commit(Names, ExistingFiles::MoveAside), CommitOutcome::Done);
    EXPECT_EQ(standing(), all("new"));
    EXPECT_TRUE(staged.discard().isEmpty());
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
}

// A stop before each rename in turn, and after the last: the old files come
// back, under their names, and nothing of the run stays, also where the new
// files are read-only.
TEST_F(StagingTest, StoppedCommitPutsEveryOldFileBack)
{
    const qsizetype renames = 2 * Names.size(); // each old file aside, each new one in place
    for (const bool readOnly : {false, true})
        for (qsizetype stopAt = 0; stopAt <= renames; ++stopAt) {
            SCOPED_TRACE(::testing::Message() << (readOnly ? "read-only new files, " : "") << "stop at " << stopAt);
            layOldSet();
            {
                StagedFiles staged(dirHandle());
                stage(staged);
                if (readOnly)
                    makeStagedFilesReadOnly();
                qsizetype asked = 0;
                EXPECT_EQ(staged.commit(Names, ExistingFiles::MoveAside, [&] { return asked++ == stopAt; }),
                          CommitOutcome::Stopped);
                EXPECT_TRUE(staged.notPutBack().isEmpty());
                EXPECT_TRUE(staged.discard().isEmpty());
            }
            EXPECT_EQ(standing(), all("old"));
            EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
        }
}

// Files of a run that took a read-only mode are still its own: a run that
// ends before its commit removes them, and a user's read-only file beside
// them under a name of the same look stays.
TEST_F(StagingTest, ReadOnlyFilesOfTheRunAreRemovedWhenItEnds)
{
    writeFile(u8("v-bin.s9"), "the user's");
    setReadOnly(u8("v-bin.s9"));
    {
        StagedFiles staged(dirHandle());
        stage(staged);
        makeStagedFilesReadOnly();
        EXPECT_TRUE(staged.discard().isEmpty());
    }
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
    EXPECT_EQ(filesInCurrentDirectory(), QStringList{u8("v-bin.s9")});
    EXPECT_EQ(readFile(u8("v-bin.s9")), "the user's");
}

TEST_F(StagingTest, WriteProtectedOldFileStopsTheCommitBeforeAnythingMoves)
{
    layOldSet();
    setReadOnly(u8("v-bin.s2"));
    StagedFiles staged(dirHandle());
    stage(staged);
    EXPECT_EQ(ioErrorKindOf([&] { (void)staged.commit(Names, ExistingFiles::MoveAside); }), IoErrorKind::AccessDenied);
    EXPECT_EQ(standing(), all("old"));
    EXPECT_TRUE(staged.discard().isEmpty());
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

// Every step of a commit of new files failing once in turn, the flush of
// the directory after the renames included: the commit is done, or taken
// back so that none of the files stands, and nothing of the run stays. One
// file alone, renamed without a note, is taken back as well.
TEST_F(StagingTest, FailedCommitOfNewFilesIsTakenBack)
{
    const struct {
        const char* what;
        QStringList names;
    } cases[] = {
        {"one file", {u8("v-bin.s0")}},
        {"several files", Names},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList& names = c.names;
        for (long step = 1;; ++step) {
            SCOPED_TRACE(step);
            for (const QString& name : filesInCurrentDirectory())
                ASSERT_TRUE(QFile::remove(name));
            StagedFiles staged(dirHandle());
            for (const QString& name : names) {
                File file = staged.create(name);
                const QByteArray bytes = newContent(name);
                ASSERT_EQ(file.write(bytes.constData(), bytes.size()), bytes.size());
                file.close();
            }
            faultinjection::arm(step, EIO);
            const std::optional<IoErrorKind> failure = ioErrorKindOf([&] { staged.commitNew(names); });
            const long reached = faultinjection::stepsCounted();
            faultinjection::disarm();
            EXPECT_TRUE(staged.discard().isEmpty());
            EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
            for (const QString& name : names) {
                if (failure) {
                    EXPECT_FALSE(QFileInfo::exists(name)) << name.toStdString();
                } else {
                    EXPECT_EQ(readFile(name), newContent(name));
                }
            }
            if (reached < step) {
                EXPECT_FALSE(failure) << "the last run reaches no fault";
                break;
            }
            ASSERT_LT(step, 100) << "the commit never got through";
        }
    }
}

// The run's lock is held from its first file on: another run's recovery
// leaves its files alone, and they end with it.
TEST_F(StagingTest, LiveRunsFilesAreNeverTouched)
{
    layOldSet();
    StagedFiles live(dirHandle());
    stage(live);
    const QStringList hidden = hiddenFiles();
    ASSERT_EQ(hidden.size(), Names.size() + 1) << "the files and the lock";

    EXPECT_TRUE(recoverAbandonedRuns(dirHandle()).isEmpty());
    StagedFiles other(dirHandle());
    EXPECT_TRUE(other.recoverAbandoned().isEmpty());
    EXPECT_EQ(hiddenFiles(), hidden);

    EXPECT_TRUE(live.discard().isEmpty());
    EXPECT_TRUE(hiddenFiles().isEmpty());
    EXPECT_EQ(standing(), all("old"));
}

// A run killed on the spot at each point of its commit: the next run's
// recovery leaves the old files, or the new ones once the commit was
// complete, never a mix, and no hidden file.
TEST_F(StagingTest, RecoveryAfterARunKilledAtEachRename)
{
    const qsizetype renames = 2 * Names.size();
    for (const bool readOnly : {false, true})
        for (qsizetype killAt = 0; killAt <= renames + 1; ++killAt) {
            SCOPED_TRACE(::testing::Message() << (readOnly ? "read-only new files, " : "") << "killed at " << killAt);
            runKilledAt(killAt, readOnly);
            if (HasFailure())
                return;
        }
}

void StagingTest::runKilledAt(qsizetype killAt, bool readOnly)
{
    const qsizetype renames = 2 * Names.size();
    layOldSet();
    EXPECT_EXIT(
        {
            StagedFiles staged(dirHandle());
            stage(staged);
            if (readOnly)
                makeStagedFilesReadOnly();
            qsizetype asked = 0;
            (void)staged.commit(Names, ExistingFiles::MoveAside, [&] {
                if (asked++ == killAt)
                    raiseSignal(killSignal());
                return false;
            });
            raiseSignal(killSignal()); // after the commit, before the run's end
            std::_Exit(0);
        },
        ::testing::KilledBySignal(killSignal()), "");
    ASSERT_FALSE(hiddenFiles().isEmpty()) << "the killed run's lock stays at least";
    const QStringList killed = standing();

    const Recovery recovery = recoverAbandonedRuns(dirHandle());
    const bool complete = killAt > renames;
    EXPECT_EQ(standing(), all(complete ? "new" : "old")) << "killed with " << killed.join(", ").toStdString();
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
    EXPECT_TRUE(recovery.left.isEmpty());
    if (complete) {
        EXPECT_TRUE(recovery.isEmpty()) << "a complete run leaves only its lock";
    } else {
        // Each new file under its hidden name or its final one, and each
        // old file that had gone aside.
        EXPECT_EQ(recovery.removed.size(), Names.size());
        EXPECT_EQ(recovery.restored.size(), std::min(killAt, Names.size()));
    }
}

// Old files that no new file replaces (an earlier set's recovery volume
// under a name the new set does not take) share the fate of the replaced
// ones: deleted once the new files stand, back under their names when the
// commit stops at any point or the run is killed there. A retired name
// that leads to no file, or that a new file takes, is passed over.
TEST_F(StagingTest, RetiredFilesGoAsideWithTheReplacedOnes)
{
    const QString retired = u8("v-bin.vol0+3.par2");
    const QStringList retiring{retired, u8("v-bin.vol0+9.par2"), u8("v-bin.sha256")};
    const auto layBoth = [&] {
        layOldSet();
        writeFile(retired, oldContent(retired));
    };
    const auto retiredIs = [&](const char* state) {
        if (!QFileInfo::exists(retired))
            return qstrcmp(state, "-") == 0;
        return readFile(retired) == oldContent(retired) && qstrcmp(state, "old") == 0;
    };
    const qsizetype renames = 2 * Names.size() + 1; // the retired file aside too

    layBoth();
    {
        StagedFiles staged(dirHandle());
        stage(staged);
        EXPECT_EQ(staged.commit(Names, ExistingFiles::MoveAside, {}, retiring), CommitOutcome::Done);
        EXPECT_TRUE(staged.discard().isEmpty());
    }
    EXPECT_EQ(standing(), all("new"));
    EXPECT_TRUE(retiredIs("-"));
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();

    for (qsizetype stopAt = 0; stopAt <= renames; ++stopAt) {
        SCOPED_TRACE(::testing::Message() << "stopped at " << stopAt);
        layBoth();
        {
            StagedFiles staged(dirHandle());
            stage(staged);
            qsizetype asked = 0;
            EXPECT_EQ(staged.commit(
                          Names, ExistingFiles::MoveAside, [&] { return asked++ == stopAt; }, retiring),
                      CommitOutcome::Stopped);
            EXPECT_TRUE(staged.discard().isEmpty());
        }
        EXPECT_EQ(standing(), all("old"));
        EXPECT_TRUE(retiredIs("old"));
        EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
    }

    for (qsizetype killAt = 0; killAt <= renames + 1; ++killAt) {
        SCOPED_TRACE(::testing::Message() << "killed at " << killAt);
        layBoth();
        EXPECT_EXIT(
            {
                StagedFiles staged(dirHandle());
                stage(staged);
                qsizetype asked = 0;
                (void)staged.commit(
                    Names, ExistingFiles::MoveAside,
                    [&] {
                        if (asked++ == killAt)
                            raiseSignal(killSignal());
                        return false;
                    },
                    retiring);
                raiseSignal(killSignal());
                std::_Exit(0);
            },
            ::testing::KilledBySignal(killSignal()), "");
        const Recovery recovery = recoverAbandonedRuns(dirHandle());
        const bool complete = killAt > renames;
        EXPECT_EQ(standing(), all(complete ? "new" : "old"));
        EXPECT_TRUE(retiredIs(complete ? "-" : "old"));
        EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
        EXPECT_TRUE(recovery.left.isEmpty());
        if (!complete) {
            EXPECT_EQ(recovery.restored.size(), std::min(killAt, Names.size() + 1));
        }
    }
}

// A write-protected retired file stops the commit before anything moves,
// as a replaced one does: it could not be deleted at the end.
TEST_F(StagingTest, WriteProtectedRetiredFileStopsTheCommit)
{
    layOldSet();
    const QString retired = u8("v-bin.vol0+3.par2");
    writeFile(retired, oldContent(retired));
    setReadOnly(retired);
    StagedFiles staged(dirHandle());
    stage(staged);
    EXPECT_EQ(ioErrorKindOf([&] { (void)staged.commit(Names, ExistingFiles::MoveAside, {}, {retired}); }),
              IoErrorKind::AccessDenied);
    EXPECT_EQ(standing(), all("old"));
    EXPECT_EQ(readFile(retired), oldContent(retired));
    EXPECT_TRUE(staged.discard().isEmpty());
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

// Hidden files whose run left no lock at all (its lock's file gone): what
// it wrote goes, what it moved aside comes back where its name is free,
// else it stays, named; names of other files are never taken for a run's.
// What it wrote goes also when it took a read-only mode.
TEST_F(StagingTest, RecoveryWithoutALockGoesByTheHiddenNames)
{
    writeFile(u8(".v-bin.s1.teilomat-dead1.tmp"), "written");
    setReadOnly(u8(".v-bin.s1.teilomat-dead1.tmp"));
    writeFile(u8(".v-bin.s0.teilomat-dead1.aside"), "old first piece");
    writeFile(u8(".v-bin.s2.teilomat-dead1.aside"), "old second piece");
    writeFile(u8("v-bin.s2"), "made since");
    writeFile(u8(".teilomat-NOT-A-RUN.tmp"), "someone's");
    writeFile(u8(".notes.tmp"), "someone's");

    const Recovery recovery = recoverAbandonedRuns(dirHandle());
    EXPECT_EQ(recovery.removed, QStringList{u8(".v-bin.s1.teilomat-dead1.tmp")});
    EXPECT_EQ(recovery.left, QStringList{u8(".v-bin.s2.teilomat-dead1.aside")});
    EXPECT_EQ(recovery.restored, QStringList{u8("v-bin.s0")});
    EXPECT_EQ(readFile(u8("v-bin.s0")), "old first piece");
    EXPECT_EQ(readFile(u8("v-bin.s2")), "made since");
    EXPECT_EQ(hiddenFiles(), (QStringList{".notes.tmp", ".teilomat-NOT-A-RUN.tmp", ".v-bin.s2.teilomat-dead1.aside"}));
}

// Files whose names are known only once all are written (the pieces of a
// stream) are renamed before the commit: they commit under the new name,
// and a discard removes them under any.
TEST_F(StagingTest, AFileRenamedBeforeTheCommitTakesItsNewName)
{
    const QStringList kept{"v-bin.s01", "v-bin.s10"};
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed);
        StagedFiles staged(dirHandle());
        for (const QString& name : {QStringLiteral("v-bin.s1"), QStringLiteral("v-bin.s10")}) {
            File file = staged.create(name);
            const QByteArray bytes = newContent(name);
            ASSERT_EQ(file.write(bytes.constData(), bytes.size()), bytes.size());
            file.close();
        }
        staged.rename(u8("v-bin.s1"), u8("v-bin.s01"));
        staged.rename(u8("v-bin.s10"), u8("v-bin.s10")); // its own name: nothing changes
        QStringList told;
        for (const QString& hidden : hiddenFiles())
            if (isStagedName(hidden))
                told.append(staged.finalNameOf(hidden));
        told.sort();
        EXPECT_EQ(told, kept);
        if (committed)
            staged.commitNew(kept);
        EXPECT_TRUE(staged.discard().isEmpty());
        EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(u' ').toStdString();
        EXPECT_EQ(filesInCurrentDirectory(), committed ? kept : QStringList{});
        if (committed) {
            EXPECT_EQ(readFile(u8("v-bin.s01")), newContent(u8("v-bin.s1")));
            EXPECT_EQ(readFile(u8("v-bin.s10")), newContent(u8("v-bin.s10")));
        }
        for (const QString& name : filesInCurrentDirectory())
            ASSERT_TRUE(QFile::remove(name));
    }
}

// The names a run uses are told apart from each other and from pieces.
TEST_F(StagingTest, NamesOfARun)
{
    const struct {
        const char* name;
        bool staged;
        bool movedAside;
        bool lock;
    } cases[] = {
        {".v-bin.s0.teilomat-k3f9x2.tmp", true, false, false},
        {".v-bin.s0.teilomat-k3f9x2.aside", true, true, false},
        {".teilomat-k3f9x2.lock", false, false, true},
        {".teilomat-k3f9x2.lock.teilomat-a1.tmp", true, false, false},
        {"v-bin.s0", false, false, false},
        {".v-bin.s0.teilomat-.tmp", false, false, false},
        {".v-bin.s0.teilomat-K3.aside", false, false, false},
        {"teilomat-k3f9x2.lock", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isStagedName(u8(c.name)), c.staged);
        EXPECT_EQ(isMovedAsideName(u8(c.name)), c.movedAside);
        EXPECT_EQ(isRunLockName(u8(c.name)), c.lock);
    }
}

} // namespace
} // namespace teilomat
