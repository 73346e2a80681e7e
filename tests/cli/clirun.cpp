#include "clirun.h"

#include "cli/commands.h"
#include "platform/stopsignals.h"

#include "support/testkit.h"

#include <QDir>
#include <QDirIterator>

namespace teilomat::clitest {

Result runCommandLine(const QStringList& arguments)
{
    StandardStreams streams;
    return runCommandLine(arguments, streams);
}

File FileStreams::input()
{
    return File::openReadOnly(inputPath_);
}

File FileStreams::output()
{
    return outputMode_ == Output::Keep ? File::openExisting(outputPath_) : File::create(outputPath_);
}

Result runCommandLine(const QStringList& arguments, StandardStreams& streams)
{
    RecordingOutput output;
    const int status = runCommandLine(arguments, output, streams);
    clearStopRequest();
    return {status, output.out, output.err};
}

void writeFiles(const QMap<QString, QByteArray>& files)
{
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        testkit::writeFile(it.key(), it.value());
}

QList<QByteArray> cutInto(const QByteArray& bytes, qsizetype pieceBytes)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += pieceBytes)
        pieces.append(bytes.mid(at, pieceBytes));
    return pieces;
}

} // namespace teilomat::clitest
