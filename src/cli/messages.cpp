#include "messages.h"

#include "blockfiles/blocksize.h"
#include "words/errortexts.h"
#include "words/settexts.h"
#include "words/stoptexts.h"

namespace teilomat {

QString stopMessage(const Stop& stop)
{
    if (const std::optional<QString> common = commonStopText(stop))
        return *common;
    switch (stop.reason) {
    case StopReason::BlockSizeTooSmall:
        return QStringLiteral("Blockgröße zu klein: mindestens %1 Bytes").arg(SmallestBlockSize);
    case StopReason::SourceSmallerThanBlock:
        return QStringLiteral("Datei ") + stop.file + QStringLiteral(" ist kleiner als die Blockgröße");
    case StopReason::OverwriteDeclined:
        return overwriteRefusal(stop.file);
    case StopReason::JoinSourceChanged:
        return QStringLiteral("Datei ") + stop.file + QStringLiteral(" hat sich beim Zusammenfügen geändert");
    case StopReason::PieceIsSource:
    case StopReason::PiecesShareFile:
    case StopReason::SourceChanged:
    case StopReason::TargetAmongSources:
        break;
    }
    return {};
}

QString overwriteRefusal(const QString& name)
{
    return fileExistsText(name) + QStringLiteral(" Überschreiben nur mit --force");
}

QString notEnoughRoomMessage(const NotEnoughRoom& missing)
{
    return QStringLiteral("Zu wenig Platz in %1: %2 Bytes nötig, %3 Bytes frei")
        .arg(missing.directory)
        .arg(missing.needed)
        .arg(missing.available);
}

QString setProblemMessage(const SetProblem& problem, const QString& checksumFileName)
{
    // The command line refuses the run, so it says that the piece is out.
    if (problem.kind == SetProblem::Kind::Unlisted)
        return setProblemText(problem, checksumFileName) + QStringLiteral(" und gehört nicht dazu");
    return setProblemText(problem, checksumFileName);
}

QString rebuildableMessage(const QString& piece, bool missing, const QString& par2Name)
{
    return pieceFaultText(piece, missing) + QStringLiteral(" - wiederherstellbar aus ") + par2Name;
}

QString shortfallMessage(const Par2Shortfall& shortfall, const QString& par2Name)
{
    return shortfallText(shortfall, par2Name) + QStringLiteral(" - nicht wiederherstellbar");
}

QString sameFileMessage(const JoinProblem& problem)
{
    return problem.file + QStringLiteral(" und ") + problem.other + QStringLiteral(" sind dieselbe Datei");
}

QString checksumFileFaultMessage(const JoinProblem& problem)
{
    const QString& file = problem.file;
    switch (*problem.checksumFault) {
    case ChecksumFileFault::NotRegular:
        return file + QStringLiteral(" ist keine reguläre Datei");
    case ChecksumFileFault::Unreadable:
        return file + QStringLiteral(": ") + ioErrorText(*problem.ioError);
    default:
        return commonChecksumFileFaultText(problem);
    }
}

QStringList digestProblems(const JoinPlan& plan, const QList<QByteArray>& pieceDigests, const QByteArray& whole)
{
    QStringList problems;
    for (const QString& piece : mismatchingPieces(plan, pieceDigests))
        problems.append(QStringLiteral("Prüfsumme von ") + piece + QStringLiteral(" stimmt nicht"));
    const ChecksumLine* wholeLine = plan.checksums->wholeLine();
    if (problems.isEmpty() && wholeLine && whole != wholeLine->digest)
        problems.append(QStringLiteral("Prüfsumme der ganzen Datei ") + wholeLine->name
                        + QStringLiteral(" stimmt nicht"));
    return problems;
}

std::optional<QString> wholeLineProblem(const JoinPlan& plan)
{
    const qsizetype lines = plan.checksums->wholeLines.size();
    if (lines == 1)
        return std::nullopt;
    return plan.checksumFileName
        + (lines == 0 ? QStringLiteral(" nennt keine ganze Datei")
                      : QStringLiteral(" nennt mehr als eine ganze Datei"));
}

QString ioErrorWithFile(const IoError& error, const QString& file)
{
    if (error.kind() == IoErrorKind::AlreadyExists)
        return QStringLiteral("Datei ") + file + QStringLiteral(" ist inzwischen entstanden und bleibt, wie sie ist");
    // The table has no word for it: it is no fault of a file.
    if (error.kind() == IoErrorKind::BrokenPipe)
        return (file.isEmpty() ? QString() : file + QStringLiteral(": "))
            + QStringLiteral("der Empfänger hat die Pipe geschlossen");
    return file.isEmpty() ? ioErrorText(error) : file + QStringLiteral(": ") + ioErrorText(error);
}

std::optional<QString> notFlushedWarning(const StagedFiles& staged)
{
    const std::optional<IoError>& error = staged.directoryNotFlushed();
    if (!error)
        return std::nullopt;
    return QStringLiteral("teilomat-cli: Achtung: Verzeichnis %1 nicht auf dem Datenträger (%2): nach einem "
                          "Stromausfall fehlen die neuen Namen vielleicht")
        .arg(staged.directoryPath(), ioErrorText(*error));
}

QString piecesCounted(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Teil") : QStringLiteral(" Teile"));
}

QString filesCounted(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"));
}

QString rangeText(const QStringList& names)
{
    return names.size() == 1 ? names.first() : names.first() + QStringLiteral(" bis ") + names.last();
}

QString takenBack(const QStringList& leftBehind, Inputs inputs)
{
    const QString kept = inputs == Inputs::Files ? QStringLiteral("die Eingaben bleiben unverändert") : QString();
    if (leftBehind.isEmpty())
        return QStringLiteral("nichts geschrieben") + (kept.isEmpty() ? QString() : QStringLiteral(", ") + kept);
    return (kept.isEmpty() ? QString() : kept + QStringLiteral("; ")) + QStringLiteral("verborgen bleiben ")
        + leftBehind.join(QStringLiteral(", "));
}

QStringList leftBehind(const QStringList& names)
{
    QStringList messages;
    for (const QString& name : names)
        messages.append(QStringLiteral("Datei ") + name
                        + (isMovedAsideName(name.section(u'/', -1)) ? QStringLiteral(" bleibt beiseite liegen")
                                                                    : QStringLiteral(" konnte nicht entfernt werden")));
    return messages;
}

QStringList notPutBack(const QStringList& finalNames)
{
    if (finalNames.isEmpty())
        return {};
    return {QStringLiteral("Die frühere Teilung ist nicht mehr ganz: ") + finalNames.join(QStringLiteral(", "))
            + QStringLiteral(" nicht zurückgelegt")};
}

QString recoveryMessage(const Recovery& recovery, const QString& directory)
{
    QStringList done;
    if (!recovery.removed.isEmpty())
        done.append(filesCounted(recovery.removed.size()) + QStringLiteral(" entfernt"));
    if (!recovery.restored.isEmpty())
        done.append(filesCounted(recovery.restored.size()) + QStringLiteral(" zurückgelegt"));
    QString line = QStringLiteral("Reste abgebrochener Läufe")
        + (directory == u"." ? QString() : QStringLiteral(" in ") + directory);
    if (!done.isEmpty())
        line += QStringLiteral(" aufgeräumt: ") + done.join(QStringLiteral(", "))
            + (recovery.left.isEmpty() ? QString() : QStringLiteral(";"));
    if (!recovery.left.isEmpty())
        line += QStringLiteral(" liegen geblieben: ") + recovery.left.join(QStringLiteral(", "));
    return line;
}

} // namespace teilomat
