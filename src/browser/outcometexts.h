#pragma once

#include "blockfiles/pieceset.h"
#include "blockfiles/stop.h"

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

// "Datei <name> existiert. Überschreiben?"
QString OverwriteQuestion(const QString& name);

} // namespace teilomat
