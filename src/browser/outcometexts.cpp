#include "outcometexts.h"

#include "platform/error.h"
#include "words/errortexts.h"
#include "words/settexts.h"
#include "words/stoptexts.h"

namespace teilomat {

QString stopText(const Stop& stop)
{
    if (const std::optional<QString> common = commonStopText(stop))
        return *common + QStringLiteral(" - Ende");
    switch (stop.reason) {
    case StopReason::BlockSizeTooSmall:
        return QStringLiteral("Blockgröße zu klein (<1024 Bytes) - Ende");
    case StopReason::SourceSmallerThanBlock:
        return QStringLiteral("Datei kleiner als Blockgröße - Ende");
    case StopReason::OverwriteDeclined:
        return {};
    case StopReason::JoinSourceChanged:
        return stop.file + QStringLiteral(" hat sich beim Zusammenfügen geändert");
    case StopReason::PieceIsSource:
    case StopReason::PiecesShareFile:
    case StopReason::SourceChanged:
    case StopReason::TargetAmongSources:
        break;
    }
    return {};
}

namespace {

QString checksumFileFaultText(const JoinProblem& problem)
{
    const QString& file = problem.file;
    switch (*problem.checksumFault) {
    case ChecksumFileFault::NotRegular:
        // What opening it for reading only, as a checksum file is, says.
        return file + QStringLiteral(" ist nicht lesbar (") + ioErrorText(IoErrorKind::AccessDenied) + u')';
    case ChecksumFileFault::Unreadable:
        return file + QStringLiteral(" ist nicht lesbar (") + ioErrorText(*problem.ioError) + u')';
    default:
        return commonChecksumFileFaultText(problem);
    }
}

} // namespace

QString joinProblemText(const JoinProblem& problem, const QString& checksumFileName)
{
    switch (problem.kind) {
    case JoinProblem::Kind::SeveralSets:
        return QStringLiteral("Die Auswahl enthält Teile von %1 Sätzen (%2)")
            .arg(problem.sets.size())
            .arg(problem.sets.join(QStringLiteral(", ")));
    case JoinProblem::Kind::NotAPiece:
        return problem.file + QStringLiteral(" ist kein Teil von ") + problem.stem;
    case JoinProblem::Kind::NotSelected:
        return QStringLiteral("Teil ") + problem.file + QStringLiteral(" liegt daneben, ist aber nicht ausgewählt");
    case JoinProblem::Kind::NamedTwice:
    case JoinProblem::Kind::SameFile:
        return problem.file + QStringLiteral(" und ") + problem.other + QStringLiteral(" sind dieselbe Datei");
    case JoinProblem::Kind::NotWhole:
        return setProblemText(*problem.setProblem, problem.listedIn.isEmpty() ? checksumFileName : problem.listedIn);
    case JoinProblem::Kind::ChecksumFileUnusable:
        return checksumFileFaultText(problem);
    case JoinProblem::Kind::ChecksumsDisagree:
        return checksumsDisagreeText(problem.file, problem.listedIn, problem.other);
    case JoinProblem::Kind::Rebuildable:
    case JoinProblem::Kind::NoSet:
    case JoinProblem::Kind::TargetIsSource:
    case JoinProblem::Kind::TargetIsChecksumFile:
        return {};
    }
    return {};
}

namespace {

QString piecesSentence(const QStringList& pieces, const QString& one, const QString& several)
{
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1)
        return QStringLiteral("Teil ") + pieces.first() + u' ' + one + QStringLiteral(". ");
    return QStringLiteral("Teile ") + pieces.join(QStringLiteral(", ")) + u' ' + several + QStringLiteral(". ");
}

} // namespace

QString rebuildQuestion(const QStringList& missing, const QStringList& damaged, const QString& par2Name)
{
    return piecesSentence(missing, QStringLiteral("fehlt"), QStringLiteral("fehlen"))
        + piecesSentence(damaged, QStringLiteral("ist beschädigt"), QStringLiteral("sind beschädigt"))
        + QStringLiteral("Aus ") + par2Name + QStringLiteral(" wiederherstellen und zusammenfügen?");
}

QString sentences(const QStringList& lines)
{
    QStringList ended;
    for (const QString& line : lines)
        ended.append(line.endsWith(u'.') ? line : line + u'.');
    return ended.join(QStringLiteral("\r\n"));
}

QString notRebuiltText(const RebuildNeed& need, const QString& checksumFileName)
{
    QStringList lines;
    if (need.ofOtherFiles) {
        // The pieces missing are not there to join without it either.
        lines.append(par2OfOtherFilesText(need.par2Name));
        for (const QString& piece : need.missing)
            lines.append(pieceFaultText(piece, true));
    }
    for (const QString& piece : need.disagreeing)
        lines.append(checksumsDisagreeText(piece, checksumFileName, need.par2Name));
    if (need.shortfall && lines.isEmpty()) {
        lines.append(
            (piecesSentence(need.missing, QStringLiteral("fehlt"), QStringLiteral("fehlen"))
             + piecesSentence(need.damaged, QStringLiteral("ist beschädigt"), QStringLiteral("sind beschädigt")))
                .trimmed());
        lines.append(shortfallText(*need.shortfall, need.par2Name));
    }
    return sentences(lines);
}

QString targetIsChecksumFileText(const QString& target)
{
    return QStringLiteral("Zieldatei ") + target + QStringLiteral(" ist die Prüfsummendatei des Satzes - Ende");
}

QString checksumMismatchText(const QStringList& pieces, const QString& checksumFileName, const QString& target)
{
    QStringList lines;
    for (const QString& piece : pieces)
        lines.append(QStringLiteral("Prüfsumme von Teil ") + piece + QStringLiteral(" stimmt nicht (laut ")
                     + checksumFileName + u')');
    lines.append(target + QStringLiteral(" wurde wieder gelöscht"));
    return lines.join(QStringLiteral("\r\n"));
}

QString overwriteQuestion(const QString& name)
{
    return fileExistsText(name) + QStringLiteral(" Überschreiben?");
}

} // namespace teilomat
