#pragma once

#include "blockfiles/pieceset.h"
#include "blockfiles/stop.h"
#include "browser/mergecheck.h"

#include <QString>

namespace teilomat {

// The window's words for what the engine answers in values: the status
// line's and the error report's texts of a split or merge that stopped,
// the merge's questions about a set, the overwrite question.

// "Blockgröße zu klein (<1024 Bytes) - Ende", "Datei kleiner als Blockgröße
// - Ende", "Datei <name> ist die Quelldatei selbst - Ende", "Datei <name>
// ist dieselbe Datei wie <other> - Ende", "Datei <name> hat sich beim
// Splitten geändert - Ende", "Zieldatei <name> ist unter den Quelldateien -
// Ende"; empty for a declined overwrite, after which the status line keeps
// what it showed.
QString StopText(const Stop& stop);

// "Teil <name> fehlt", "Teil <name> ist zu kurz", "Teil <name> ist zu lang",
// "Teil <name> ist leer"; by the set's checksum file: "Teil <name> fehlt
// (laut <checksum file>)", "Teil <name> steht nicht in <checksum file>".
QString SetProblemText(const SetProblem& problem, const QString& checksumFileName = {});

// The first line of the Merge button's question: "Die Auswahl enthält Teile
// von 2 Sätzen (Video-mpg, Film-avi)", "Video-mpg.sha256 ist kein Teil von
// Video-mpg", a SetProblemText, "<checksum file> ist zu groß für eine
// Prüfsummendatei", "Zeile <n> von <checksum file> ist keine
// Prüfsummenzeile", "<checksum file> ist nicht lesbar (<reason>)".
QString MergeConcernText(const MergeConcern& concern, const QString& checksumFileName);

// What the error report says of a joined file whose pieces do not match
// their checksum file: "Prüfsumme von Teil <piece> stimmt nicht (laut
// <checksum file>)", one line each, and "<target> wurde wieder gelöscht".
QString ChecksumMismatchText(const QStringList& pieces, const QString& checksumFileName, const QString& target);

// "Datei <name> existiert. Überschreiben?"
QString OverwriteQuestion(const QString& name);

} // namespace teilomat
