#pragma once

#include "blockfiles/joinplan.h"
#include "blockfiles/pieceset.h"
#include "blockfiles/staging.h"
#include "blockfiles/stop.h"
#include "platform/error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace teilomat {

// The command line's words for what the engine answers in values.

// Why a split or merge stopped: "Datei <name> existiert. Überschreiben nur
// mit --force", "Datei <name> ist kleiner als die Blockgröße", ...
QString stopMessage(const Stop& stop);

// "Datei <name> existiert. Überschreiben nur mit --force"
QString overwriteRefusal(const QString& name);

// "Teil <name> fehlt", "Teil <name> ist zu kurz", "Teil <name> ist zu lang",
// "Teil <name> ist leer", "Teil <name> fehlt (laut <checksum file>)",
// "Teil <name> steht nicht in <checksum file>".
QString setProblemMessage(const SetProblem& problem, const QString& checksumFileName = {});

// "<file> und <other> sind dieselbe Datei"
QString sameFileMessage(const JoinProblem& problem);

// "Teil X fehlt - wiederherstellbar aus STEM.par2", "Teil X ist beschädigt - ...".
QString rebuildableMessage(const QString& piece, bool missing, const QString& par2Name);
// How many pieces are missing or damaged and how many the recovery data of
// par2Name can rebuild.
QString shortfallMessage(const Par2Shortfall& shortfall, const QString& par2Name);

// Why the checksum file beside a set cannot be used: "<file> ist leer",
// "<file> enthält keine Prüfsummenzeile", "<file> nennt keine Teile des
// Satzes", "<file> ist keine reguläre Datei", "<file>: <I/O error>",
// "Zeile <n> von <file> ist keine Prüfsummenzeile".
QString checksumFileFaultMessage(const JoinProblem& problem);

// Compares the digests of the joined pieces, in joining order, and of their
// whole stream with the set's checksum file: "Prüfsumme von <piece> stimmt
// nicht", "Prüfsumme der ganzen Datei <name> stimmt nicht"; none when all
// agree. The plan must have the checksums of its set.
QStringList digestProblems(const JoinPlan& plan, const QList<QByteArray>& pieceDigests, const QByteArray& whole);

// Why the set's checksum file cannot settle the whole file: "<file> nennt
// keine ganze Datei", "<file> nennt mehr als eine ganze Datei"; nothing when
// it names exactly one. The plan must have the checksums of its set.
std::optional<QString> wholeLineProblem(const JoinPlan& plan);

// An I/O error with the file it concerns, as the user knows the file: "<file>:
// <message>"; a file that appeared under a name that was to be new: "Datei
// <file> ist inzwischen entstanden und bleibt, wie sie ist"; a stream whose
// reader has gone, "<file>: der Empfänger hat die Pipe geschlossen".
QString ioErrorWithFile(const IoError& error, const QString& file);

// "Zu wenig Platz in <directory>: <needed> Bytes nötig, <available> Bytes frei"
QString notEnoughRoomMessage(const NotEnoughRoom& missing);

// The warning after a commit whose directory could not be flushed, or
// nothing: "teilomat-cli: Achtung: Verzeichnis <directory> nicht auf dem
// Datenträger (<message>): nach einem Stromausfall fehlen die neuen Namen
// vielleicht".
std::optional<QString> notFlushedWarning(const StagedFiles& staged);

// "1 Teil", "4 Teile"; "1 Datei", "4 Dateien".
QString piecesCounted(qsizetype count);
QString filesCounted(qsizetype count);

// "a-bin.s0 bis a-bin.s3", or the one name.
QString rangeText(const QStringList& names);

// What a stopped or failed run tells about its own files: "nichts
// geschrieben" when it could take everything back, else those it leaves;
// and that its input files stay as they were, unless its input was a
// stream, which cannot be read again.
enum class Inputs { Files, Stream };
QString takenBack(const QStringList& leftBehind, Inputs inputs = Inputs::Files);
// "Datei <name> konnte nicht entfernt werden", one line each; for a file
// moved aside, "Datei <name> bleibt beiseite liegen".
QStringList leftBehind(const QStringList& names);
// "Die frühere Teilung ist nicht mehr ganz: <names> nicht zurückgelegt",
// when there are such names.
QStringList notPutBack(const QStringList& finalNames);

// What a run cleared away of runs killed before it, in one line: "Reste
// abgebrochener Läufe in <directory> aufgeräumt: 3 Dateien entfernt, 5
// Dateien zurückgelegt; liegen geblieben: <names>", the folder left out
// when it is the current one.
QString recoveryMessage(const Recovery& recovery, const QString& directory);

} // namespace teilomat
