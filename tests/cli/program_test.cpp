// teilomat-cli as a program: its exit statuses, where its texts go, its
// file names, a full device, and a stop by a signal in the middle of work.

#include "platform/filesystem.h"

#include "platform/testing/systemaids.h"
#include "support/testkit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <thread>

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
        {{"--help"}, 0, "143   abgebrochen mit SIGTERM", ""},
        {{"--version"}, 0, "teilomat-cli " TEILOMAT_VERSION "\n", ""},
        {{"split"}, 2, "", "teilomat-cli: split: Datei fehlt\nHilfe: teilomat-cli --help\n"},
        {{"verify", "/nonexistent/x.s0"}, 1, "", "teilomat-cli: Verzeichnis /nonexistent: Datei nicht gefunden\n"},
        {{"merge", "a-b.s0", "a.b", "--force", "--as-named"},
         1,
         "",
         "teilomat-cli: Zieldatei a.b ist unter den Quelldateien\n"},
        {{"split", "-x.bin"},
         2,
         "",
         "teilomat-cli: Unbekannte Option -x.bin (Dateinamen, die mit - beginnen, stehen nach --)\nHilfe: "
         "teilomat-cli --help\n"},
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

// A report that no one can read is no success: the run ends with status 1
// and says so where it still can.
TEST_F(ProgramTest, AFailedWriteToItsStreamsEndsWithStatus1)
{
    writeFile(u8("v.bin"), randomBytes(5000));
    const struct {
        QStringList arguments;
        bool standardError; // the stream that cannot be written, else standard output
        int status;
        const char* err;
    } cases[] = {
        {{"--help"}, false, 1, "teilomat-cli: Standardausgabe nicht geschrieben: Zu wenig Speicherplatz\n"},
        {{"split", "v.bin", "2K"},
         false,
         1,
         "teilomat-cli: Standardausgabe nicht geschrieben: Zu wenig Speicherplatz\n"},
        // A failure keeps its own status, though its message is lost.
        {{"verify", "fehlt.s0"}, true, 1, ""},
        {{"split"}, true, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        if (c.standardError)
            process.setStandardErrorFile(QStringLiteral("/dev/full"));
        else
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(Program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), u8(c.err));
    }
}

// Past a file-size limit a write takes fewer bytes than it is given, as on
// a full device: the program reports it rather than ending by the limit's
// signal or leaving a target that only looks complete.
TEST_F(ProgramTest, AFullDeviceIsReportedNotSilent)
{
    writeFile(u8("gross.bin"), randomBytes(3'000'000));
    writeFile(u8("klein.bin"), "Rest");
    const QStringList sources = filesInCurrentDirectory();
    const struct {
        QStringList arguments;
        const char* err;
    } cases[] = {
        {{"merge", "gross.bin", "klein.bin"},
         "teilomat-cli: Zusammenfügen zu gross_M.bin: gross_M.bin: Zu wenig Speicherplatz\n"},
        {{"split", "gross.bin", "2M"}, "teilomat-cli: Splitten von gross.bin: gross-bin.s0: Zu wenig Speicherplatz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // 1000 blocks of 1024 bytes.
        const QStringList limited{"-c", "ulimit -f 1000 && exec \"$0\" \"$@\"", Program};
        const Finished finished = runToEnd(QStringLiteral("bash"), limited + c.arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(QString::fromUtf8(finished.err), u8(c.err));
        EXPECT_EQ(filesInCurrentDirectory(), sources) << "no piece, no partial file, no hidden file";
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
"$1" merge "$stem.s0" "$name" --force --as-named 2>&1 || true
)");
    const Finished finished = runToEnd(QStringLiteral("sh"), {"-c", script, "sh", Program});
    const QByteArray output = finished.out + finished.err;
    EXPECT_EQ(finished.status, 0) << output.toStdString();
    const QByteArray lines[] = {
        "M\xfcll.bin -> M\xfcll-bin.s0 bis M\xfcll-bin.s4 (5 Teile), Prüfsummen in M\xfcll-bin.sha256\n",
        "teilomat-cli: Datei M\xfcll.bin existiert. Überschreiben nur mit --force\n",
        "teilomat-cli: Zieldatei M\xfcll.bin ist unter den Quelldateien\n",
    };
    for (const QByteArray& line : lines)
        EXPECT_TRUE(output.contains(line)) << output.toStdString();
}

constexpr qint64 MiB = qint64(1) << 20;

// A terminal whose output nobody takes: a second writer fills it, so the
// program's first progress line, a tenth of a second into its work, waits
// there until the test reads the terminal. The signal then comes at a real
// moment of the work, however fast the machine.
class HeldTerminal {
public:
    HeldTerminal()
    {
        filler_.setStandardOutputFile(terminal_.terminalPath());
        filler_.start(QStringLiteral("head"),
                      {QStringLiteral("-c"), QStringLiteral("100G"), QStringLiteral("/dev/zero")});
        filler_.waitForStarted();
    }
    ~HeldTerminal()
    {
        filler_.kill();
        filler_.waitForFinished();
    }

    QString path() const { return terminal_.terminalPath(); }

    // Lets the terminal go and takes what the program writes there until it
    // ends: its own text, without the filler's zeros.
    QByteArray releaseUntilFinished(QProcess& process)
    {
        filler_.kill();
        filler_.waitForFinished();
        QByteArray shown;
        for (int wait = 0; wait < 3000 && process.state() != QProcess::NotRunning; ++wait) {
            shown += terminal_.read(10);
            process.waitForFinished(0);
        }
        for (QByteArray more = terminal_.read(200); !more.isEmpty(); more = terminal_.read(200))
            shown += more;
        return shown.replace('\0', QByteArray());
    }

private:
    PseudoTerminal terminal_;
    QProcess filler_;
};

// The hidden files of a run in the current directory and their bytes so far.
qint64 stagedBytes(bool* found)
{
    qint64 bytes = 0;
    *found = false;
    for (const QFileInfo& file : QDir().entryInfoList(QDir::Files | QDir::Hidden)) {
        if (file.fileName().startsWith(u'.') && file.fileName().endsWith(u8(".tmp"))) {
            *found = true;
            bytes += file.size();
        }
    }
    return bytes;
}

// Waits until the run has written into its hidden files and writes no more:
// it waits at the terminal, in the middle of its work. A hidden file may
// have its whole size reserved from the start, and a loaded machine may
// hold a run back for a moment before its first progress line, so the
// bytes must stay put for a whole second, far longer than such a pause.
bool waitUntilHeldInItsWork(QProcess& process)
{
    constexpr int PollsThatMustAgree = 20; // of 50 ms each
    qint64 before = -1;
    int unchanged = 0;
    for (int wait = 0; wait < 1200; ++wait) {
        if (process.waitForFinished(50))
            return false;
        bool found = false;
        const qint64 now = stagedBytes(&found);
        unchanged = found && now > 0 && now == before ? unchanged + 1 : 0;
        if (unchanged == PollsThatMustAgree)
            return true;
        before = now;
    }
    return false;
}

// Files of a GiB without their bytes on the disk: nobody reads them
// through, and the run is stopped long before its end.
void writeSparseFile(const QString& name, qint64 size)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// A piece that grows, shrinks or is replaced while merge joins it stops the
// join with its name (exit status 1), even without checksums, and nothing
// stands under the target's name. The run is held in its work (at its
// progress line) while the piece changes.
TEST_F(ProgramTest, APieceThatChangesWhileItIsJoinedStopsTheJoin)
{
    AlarmGuard guard(120);
    const struct {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        {"grows",
         [] {
             QFile piece(u8("v-bin.s3"));
             ASSERT_TRUE(piece.open(QIODevice::Append));
             piece.write("mehr");
         }},
        {"shrinks", [] { ASSERT_TRUE(QFile::resize(u8("v-bin.s2"), 100)); }},
        {"replaced",
         [] {
             writeFile(u8("neu"), "12345");
             ASSERT_TRUE(QFile::remove(u8("v-bin.s3")));
             ASSERT_TRUE(QFile::rename(u8("neu"), u8("v-bin.s3")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : filesInCurrentDirectory())
            ASSERT_TRUE(QFile::remove(name));
        for (const char* piece : {"v-bin.s0", "v-bin.s1", "v-bin.s2"})
            writeSparseFile(u8(piece), 341 * MiB);
        writeSparseFile(u8("v-bin.s3"), 5);
        HeldTerminal terminal;
        QProcess process;
        process.setStandardErrorFile(terminal.path());
        process.start(Program, {"merge", "v-bin.s0"});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(waitUntilHeldInItsWork(process)) << "the run did not reach its work";
        c.change();
        const QString shown = QString::fromUtf8(terminal.releaseUntilFinished(process));
        ASSERT_EQ(process.state(), QProcess::NotRunning);
        EXPECT_EQ(process.exitCode(), 1) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u8(" hat sich beim Zusammenfügen geändert - v.bin: nichts geschrieben")))
            << shown.toStdString();
        EXPECT_FALSE(QFile::exists(u8("v.bin")));
        QStringList hidden = QDir().entryList(QDir::Files | QDir::Hidden);
        hidden.removeIf([](const QString& name) { return !name.startsWith(u'.'); });
        EXPECT_EQ(hidden, QStringList()) << "no hidden file stays";
    }
}

// Ctrl+C (SIGINT) and SIGTERM in the middle of a split or merge: the
// progress line is blanked before the message, the run ends with the
// shells' status for the signal, and nothing of it stays: no piece, no
// hidden file, no joined file, and a file that --force was to replace is
// as it was.
TEST_F(ProgramTest, AStopSignalInTheMiddleOfTheWorkTakesEverythingBack)
{
    AlarmGuard guard(120);
    // A GiB to cut, or three pieces of 341 MiB and a short last one: work
    // that lasts well beyond its first progress line, a tenth of a second in.
    const auto source = [] { writeSparseFile(u8("v.bin"), 1024 * MiB); };
    const auto pieces = [] {
        for (const char* piece : {"v-bin.s0", "v-bin.s1", "v-bin.s2"})
            writeSparseFile(u8(piece), 341 * MiB);
        writeSparseFile(u8("v-bin.s3"), 5);
    };
    const struct {
        const char* label;
        std::function<void()> setUp;
        QStringList arguments;
        bool terminate; // SIGTERM, else SIGINT
        int status;
        const char* message;
    } cases[] = {
        {"split, Ctrl+C",
         source,
         {"split", "v.bin", "342M", "--checksum"},
         false,
         130,
         "teilomat-cli: Splitten von v.bin abgebrochen: nichts geschrieben, die Eingaben bleiben unverändert"},
        {"split, SIGTERM",
         source,
         {"split", "v.bin", "342M"},
         true,
         143,
         "teilomat-cli: Splitten von v.bin abgebrochen: nichts geschrieben, die Eingaben bleiben unverändert"},
        {"merge, Ctrl+C",
         pieces,
         {"merge", "v-bin.s0"},
         false,
         130,
         "teilomat-cli: Zusammenfügen zu v.bin abgebrochen: nichts geschrieben, die Eingaben bleiben unverändert"},
        {"merge --force over a file, SIGTERM",
         [&] {
             pieces();
             writeFile(u8("v.bin"), "der alte Inhalt");
         },
         {"merge", "v-bin.s0", "--force"},
         true,
         143,
         "teilomat-cli: Zusammenfügen zu v.bin abgebrochen: nichts geschrieben, die Eingaben bleiben unverändert"},
    };
    const QRegularExpression progress(QStringLiteral(
        "\r[0-9]+(,[0-9])? [KMG]?i?B von [0-9,]+ [MG]iB \\([0-9]+ %\\), [0-9]+,[0-9] [KMG]?i?B/s, noch [0-9:]+"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : filesInCurrentDirectory())
            ASSERT_TRUE(QFile::remove(name));
        c.setUp();
        QMap<QString, qint64> inputs;
        for (const QFileInfo& file : QDir().entryInfoList(QDir::Files | QDir::Hidden))
            inputs.insert(file.fileName(), file.size());

        HeldTerminal terminal;
        QProcess process;
        process.setStandardErrorFile(terminal.path());
        process.start(Program, c.arguments);
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(waitUntilHeldInItsWork(process)) << "the run did not reach its work";
        if (c.terminate)
            process.terminate();
        else
            interruptProcess(process.processId());
        const QString shown = QString::fromUtf8(terminal.releaseUntilFinished(process));
        ASSERT_EQ(process.state(), QProcess::NotRunning);

        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        EXPECT_TRUE(progress.match(shown).hasMatch()) << shown.toStdString();
        const QRegularExpression blankedThenTold(u8("\r +\r") + QRegularExpression::escape(u8(c.message))
                                                 + u8("\r\n$"));
        EXPECT_TRUE(blankedThenTold.match(shown).hasMatch()) << shown.toStdString();
        QMap<QString, qint64> left;
        for (const QFileInfo& file : QDir().entryInfoList(QDir::Files | QDir::Hidden))
            left.insert(file.fileName(), file.size());
        EXPECT_EQ(left, inputs) << "only the inputs stay, at their sizes";
        if (inputs.contains(u8("v.bin")) && inputs.value(u8("v.bin")) < 100) {
            EXPECT_EQ(readFile(u8("v.bin")), "der alte Inhalt");
        }
    }
}

// A stop signal ends split - while its writer sends nothing more but keeps
// the pipe open: the wait for bytes is no reason to go on.
TEST_F(ProgramTest, AStopSignalEndsASplitWaitingForItsPipe)
{
    AlarmGuard guard(60);
    QProcess process;
    process.start(Program, {"split", "-", "100K", "--name", "backup.tar"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(randomBytes(300'000));
    while (process.bytesToWrite() > 0 && process.waitForBytesWritten(20000)) {}
    QElapsedTimer waited;
    waited.start();
    // Once a piece is begun, the run is in its work, with its stop signals caught.
    while (QDir().entryList(QDir::Files | QDir::Hidden).isEmpty() && waited.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(QDir().entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no piece was begun";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000)) << "still waiting for the pipe";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 143);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              u8("teilomat-cli: Splitten der Standardeingabe abgebrochen: nichts geschrieben\n"));
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing stays";
}

// split - from a pipe writes the pieces that the split of a file of the
// same bytes under its name writes; a writer that ends before the block
// size leaves nothing, and so does a medium that fills, since the size was
// not known beforehand.
TEST_F(ProgramTest, SplitReadsAPipe)
{
    const QByteArray source = randomBytes(3'000'000);
    ASSERT_TRUE(QDir().mkpath(u8("datei")) && QDir().mkpath(u8("strom")));
    writeFile(u8("datei/backup.tar"), source);
    ASSERT_EQ(runToEnd(Program, {"split", "datei/backup.tar", "100K", "--checksum"}).status, 0);
    ASSERT_TRUE(QFile::remove(u8("datei/backup.tar")));

    QProcess process;
    process.start(Program, {"split", "-", "100K", "--name", "backup.tar", "--checksum", "-o", "strom"});
    ASSERT_TRUE(process.waitForStarted());
    // In parts, as a writer that produces as it goes.
    for (qsizetype at = 0; at < source.size(); at += 700'001)
        process.write(source.mid(at, 700'001));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              u8("Standardeingabe -> strom/backup-tar.s00 bis strom/backup-tar.s29 (30 Teile), Prüfsummen in "
                 "strom/backup-tar.sha256\n"));
    const QStringList pieces = QDir(u8("datei")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(pieces.size(), 31);
    for (const QString& name : pieces)
        EXPECT_EQ(readFile(u8("strom/") + name), readFile(u8("datei/") + name)) << name.toStdString();
    EXPECT_EQ(QDir(u8("strom")).entryList(QDir::Files | QDir::Hidden), pieces);
    ASSERT_TRUE(QDir(u8("strom")).removeRecursively() && QDir(u8("datei")).removeRecursively());

    writeFile(u8("quelle"), source);
    const struct {
        QStringList bash;
        const char* err;
    } failing[] = {
        {{"-c", "head -c 2000000 quelle | exec \"$0\" split - 2M --name backup.tar", Program},
         "teilomat-cli: Die Standardeingabe (2000000 Bytes) ist kleiner als die Blockgröße\n"},
        // 1000 blocks of 1024 bytes.
        {{"-c", "ulimit -f 1000 && head -c 2500000 quelle | exec \"$0\" split - 2M --name backup.tar", Program},
         "teilomat-cli: Splitten der Standardeingabe: backup-tar.s0: Zu wenig Speicherplatz\n"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.bash[1].toStdString());
        const Finished finished = runToEnd(QStringLiteral("bash"), c.bash);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(QString::fromUtf8(finished.err), u8(c.err));
        EXPECT_EQ(finished.out, QByteArray());
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{u8("quelle")}) << "nothing left behind";
    }
}

// merge -o - writes into a pipe, as -o /dev/stdout does, byte for byte the
// file that went into split - through a pipe; a reader that goes before
// the end stops it with status 1 and a word, and nothing is left behind.
TEST_F(ProgramTest, MergeWritesIntoAPipe)
{
    const QByteArray source = randomBytes(3'000'000);
    writeFile(u8("quelle"), source);
    const Finished split = runToEnd(
        QStringLiteral("bash"), {"-c", "cat quelle | exec \"$0\" split - 100K --name backup.tar --checksum", Program});
    ASSERT_EQ(split.status, 0) << split.err.toStdString();
    const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
    for (const char* target : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(target);
        const Finished merged = runToEnd(Program, {"merge", "backup-tar.s00", "-o", target});
        EXPECT_EQ(merged.status, 0) << merged.err.toStdString();
        EXPECT_EQ(merged.out, source);
        EXPECT_EQ(QString::fromUtf8(merged.err),
                  u8(target) == u"-"
                      ? u8("Standardausgabe aus 30 Dateien: backup-tar.s00 bis backup-tar.s29, Prüfsummen stimmen\n")
                      : u8("/dev/stdout aus 30 Dateien: backup-tar.s00 bis backup-tar.s29, Prüfsummen stimmen\n"));
    }
    for (const char* options : {"", " --no-verify"}) {
        SCOPED_TRACE(options);
        const QString pipeline = u8("\"$0\" merge backup-tar.s00 -o -%1 | head -c 1000 > /dev/null; "
                                    "exit ${PIPESTATUS[0]}")
                                     .arg(u8(options));
        const Finished closed = runToEnd(QStringLiteral("bash"), {"-c", pipeline, Program});
        EXPECT_EQ(closed.status, 1);
        EXPECT_EQ(QString::fromUtf8(closed.err),
                  u8("teilomat-cli: Zusammenfügen zur Standardausgabe: der Empfänger hat die Pipe geschlossen\n"));
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), files) << "nothing left behind";
    }
}

} // namespace
} // namespace teilomat
