// teilomat-cli as a program: its exit statuses, where its texts go, its
// file names, a full device, and a stop by a signal in the middle of work.

#include "platform/filesystem.h"

#include "platform/testing/systemaids.h"
#include "support/testkit.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;

const QString Program = QStringLiteral(TEILOMAT_CLI);

struct Finished {
    int status; // -1 when the program did not end by itself
    QByteArray out;
    QByteArray err;
};

Finished runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {-1, {}, {}};
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, process.readAllStandardOutput(), process.readAllStandardError()};
}

class ProgramTest : public TempDirTest {};

TEST_F(ProgramTest, ExitStatusesAndStreams)
{
    writeFile(u8("a-b.s0"), "Teil");
    writeFile(u8("a.b"), "Ziel");
    const struct {
        QStringList arguments;
        int status;
        const char* stdoutPart; // the help holds it; every error leaves standard output empty
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "130  abgebrochen", ""},
        {{"split"}, 2, "", "teilomat-cli: split: Datei fehlt\nHilfe: teilomat-cli --help\n"},
        {{"verify", "/nonexistent/x.s0"}, 1, "", "teilomat-cli: Verzeichnis /nonexistent: Datei nicht gefunden\n"},
        {{"merge", "a-b.s0", "a.b", "--force"},
         1,
         "",
         "teilomat-cli: Zieldatei a.b ist unter den Quelldateien - Ende\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished finished = runToEnd(Program, c.arguments);
        EXPECT_EQ(finished.status, c.status);
        if (c.status == 0)
            EXPECT_TRUE(QString::fromUtf8(finished.out).contains(u8(c.stdoutPart)));
        else
            EXPECT_EQ(finished.out, QByteArray());
        EXPECT_EQ(QString::fromUtf8(finished.err), u8(c.err));
    }
    EXPECT_EQ(readFile(u8("a.b")), "Ziel");
}

// Past a file-size limit a write takes fewer bytes than it is given, as on
// a full device: the program reports it rather than ending by the limit's
// signal or leaving a target that only looks complete.
TEST_F(ProgramTest, AFullDeviceIsReportedNotSilent)
{
    writeFile(u8("gross.bin"), randomBytes(3'000'000));
    const struct {
        QStringList arguments;
        const char* err;
    } cases[] = {
        {{"merge", "gross.bin"}, "teilomat-cli: Zusammenfügen zu gross_M.bin: Zu wenig Speicherplatz\n"},
        {{"split", "gross.bin", "2M"}, "teilomat-cli: Splitten von gross.bin: Zu wenig Speicherplatz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // 1000 blocks of 1024 bytes.
        const QStringList limited{"-c", "ulimit -f 1000 && exec \"$0\" \"$@\"", Program};
        const Finished finished = runToEnd(QStringLiteral("bash"), limited + c.arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(QString::fromUtf8(finished.err), u8(c.err));
    }
}

// A name that is not UTF-8 keeps its bytes from the command line through
// the pieces and the checksum file to the joined file and the messages.
TEST_F(ProgramTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QString script = QStringLiteral(R"(set -e
name=$(printf 'M\374ll.bin') stem=$(printf 'M\374ll-bin')
head -c 5000 /dev/urandom >"$name"
cp "$name" original
"$1" split "$name" 2K --checksum
sha256sum --quiet -c "$stem.sha256"
rm "$name"
"$1" verify "$stem.s0"
"$1" merge "$stem.s0" --verify
cmp "$name" original
"$1" merge "$stem.s0" 2>&1 || true
"$1" merge "$stem.s0" "$name" --force 2>&1 || true
)");
    const Finished finished = runToEnd(QStringLiteral("sh"), {"-c", script, "sh", Program});
    const QByteArray output = finished.out + finished.err;
    EXPECT_EQ(finished.status, 0) << output.toStdString();
    const QByteArray lines[] = {
        "M\xfcll.bin -> M\xfcll-bin.s0 bis M\xfcll-bin.s4 (5 Teile), Prüfsummen in M\xfcll-bin.sha256\n",
        "teilomat-cli: Datei M\xfcll.bin existiert. Überschreiben nur mit --force\n",
        "teilomat-cli: Zieldatei M\xfcll.bin ist unter den Quelldateien - Ende\n",
    };
    for (const QByteArray& line : lines)
        EXPECT_TRUE(output.contains(line)) << output.toStdString();
}

// Takes exactly the bytes from the pipe, waiting as long as the writer needs.
void drain(FifoEnd& pipe, qint64 bytes)
{
    for (qint64 taken = 0; taken < bytes;) {
        const QByteArray got = pipe.read(bytes - taken, 30000);
        ASSERT_FALSE(got.isEmpty()) << "the program wrote no more";
        taken += got.size();
    }
}

// The second piece of the split is a pipe that this test drains, so the
// split stands in the middle of that piece for as long as the test wants:
// the signal comes at a real moment, with one piece complete and one
// partly written.
TEST_F(ProgramTest, SplitShowsProgressOnATerminalAndCtrlCRemovesEveryPieceItWrote)
{
    constexpr qint64 MiB = 1 << 20;
    constexpr qint64 PieceBytes = 8 * MiB; // of block size 8193K
    const QByteArray source = randomBytes(2 * PieceBytes + 5);
    writeFile(u8("v.bin"), source);
    makeFifo(u8("v-bin.s1"));
    FifoEnd piece(u8("v-bin.s1"));
    PseudoTerminal terminal;

    QProcess process;
    process.setStandardErrorFile(terminal.terminalPath());
    process.start(Program, {"split", "v.bin", "8193K", "--checksum", "--force"});
    ASSERT_TRUE(process.waitForStarted());

    // The split copies 1 MiB a step; each step through the pipe waits for
    // the test. A step a tenth of a second after the start is shown.
    QByteArray shown;
    const QRegularExpression progress(
        QStringLiteral("\r[0-9]+,[0-9] MiB von 16,0 MiB \\([0-9]+ %\\), [0-9]+,[0-9] [KMG]iB/s, noch [0-9]+:[0-9]{2}"));
    for (int step = 0; step < 4 && !progress.match(QString::fromUtf8(shown)).hasMatch(); ++step) {
        drain(piece, MiB);
        if (step == 0) {
            EXPECT_EQ(QFileInfo(u8("v-bin.s0")).size(), PieceBytes) << "the first piece is complete";
        }
        shown += terminal.read(300);
    }
    ASSERT_TRUE(progress.match(QString::fromUtf8(shown)).hasMatch()) << shown.toStdString();

    interruptProcess(process.processId());
    for (int wait = 0; wait < 3000 && !process.waitForFinished(10); ++wait) {
        piece.read(MiB, 0);
        shown += terminal.read(0);
    }
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    for (QByteArray more = terminal.read(200); !more.isEmpty(); more = terminal.read(200))
        shown += more;

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    // The progress line is blanked before the message.
    EXPECT_TRUE(QString::fromUtf8(shown).contains(QRegularExpression(
        u8("\r +\rteilomat-cli: Splitten von v.bin abgebrochen: die Teile dieses Laufs sind entfernt, v.bin bleibt "
           "unverändert\r\n$"))))
        << shown.toStdString();
    EXPECT_FALSE(fileExists(u8("v-bin.s1"))) << "the partly written piece is gone";
    EXPECT_EQ(filesInCurrentDirectory(), QStringList{"v.bin"}) << "no piece, no checksum file";
    EXPECT_EQ(readFile(u8("v.bin")), source);
}

// The second source of the merge is a pipe: the merge waits in it until
// the test writes more.
TEST_F(ProgramTest, MergeStoppedBySigtermRemovesItsTargetAndKeepsTheSources)
{
    const QByteArray first = randomBytes(100'000);
    writeFile(u8("eins.bin"), first);
    makeFifo(u8("zwei.bin"));
    FifoEnd second(u8("zwei.bin"));
    second.write("erste Bytes");

    QProcess process;
    process.start(Program, {"merge", "eins.bin", "zwei.bin"});
    ASSERT_TRUE(process.waitForStarted());
    // Once the target holds the pipe's first bytes, the merge waits for more.
    const qint64 joined = first.size() + 11;
    for (int wait = 0; wait < 3000 && QFileInfo(u8("eins_M.bin")).size() < joined; ++wait)
        ASSERT_FALSE(process.waitForFinished(10)) << process.readAllStandardError().toStdString();
    ASSERT_EQ(QFileInfo(u8("eins_M.bin")).size(), joined);

    process.terminate();
    second.write("mehr");
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    // No terminal, so no progress line: the message alone.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              u8("teilomat-cli: Zusammenfügen zu eins_M.bin abgebrochen: eins_M.bin ist entfernt, die "
                 "zusammengefügten Dateien bleiben unverändert\n"));
    EXPECT_FALSE(fileExists(u8("eins_M.bin")));
    EXPECT_EQ(readFile(u8("eins.bin")), first);
    EXPECT_TRUE(fileExists(u8("zwei.bin")));
}

} // namespace
} // namespace teilomat
