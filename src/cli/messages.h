#pragma once

#include "blockfiles/pieceset.h"
#include "blockfiles/stop.h"

#include <QString>

namespace teilomat {

// The command line's words for what the engine answers in values.

// Why a split or merge stopped: "Datei <name> existiert. Überschreiben nur
// mit --force", "Datei <name> ist kleiner als die Blockgröße", ...
QString StopMessage(const Stop& stop);

// "Datei <name> existiert. Überschreiben nur mit --force"
QString OverwriteRefusal(const QString& name);

// "Teil <name> fehlt", "Teil <name> ist zu kurz", "Teil <name> ist zu lang",
// "Teil <name> ist leer".
QString SetProblemMessage(const SetProblem& problem);

} // namespace teilomat
