#pragma once

#include "cli/output.h"
#include "cli/streams.h"
#include "support/files.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace teilomat::clitest {

// The texts of one run of the command line, as its output took them.
class RecordingOutput : public CommandOutput {
public:
    void report(const QString& text) override { out += text + u'\n'; }
    void complain(const QString& text) override { err += text + u'\n'; }
    QString out;
    QString err;
};

struct Result {
    int status;
    QString out;
    QString err;
};

// Runs the command line in this process, as the program does without its
// streams; a stop request left over from the run is forgotten again.
Result runCommandLine(const QStringList& arguments);
// The same with standard input and output put on these files: the input
// read from its start, the output emptied when first asked for, as a
// shell's ">" would, or with Keep opened as it is, as ">>" would.
class FileStreams : public StandardStreams {
public:
    enum class Output { Replace, Keep };
    FileStreams(QString inputPath, QString outputPath, Output output = Output::Replace)
        : inputPath_(std::move(inputPath)), outputPath_(std::move(outputPath)), outputMode_(output)
    {
    }
    File input() override;
    File output() override;

private:
    QString inputPath_;
    QString outputPath_;
    Output outputMode_;
};
Result runCommandLine(const QStringList& arguments, StandardStreams& streams);

// The regular files under the directory, hidden ones and those in
// subdirectories included, by their path from it ("out/v-bin.s0").
using testkit::FileTree;
using testkit::fileTreeOf;

// Writes the pieces of a set under their names: what another tool would
// have written, or a set of ours changed by hand.
void writeFiles(const QMap<QString, QByteArray>& files);

// The bytes cut into pieces of pieceBytes, the last one the rest.
QList<QByteArray> cutInto(const QByteArray& bytes, qsizetype pieceBytes);

} // namespace teilomat::clitest
