#pragma once

#include "blockfiles/stop.h"

#include <QString>

#include <optional>

namespace teilomat {

// What both front ends say alike of a split or merge that stopped:
// "Datei <name> ist die Quelldatei selbst", "Datei <name> ist dieselbe
// Datei wie <other>", "Datei <name> hat sich beim Splitten geändert",
// "Zieldatei <name> ist unter den Quelldateien". The window ends its status
// line with " - Ende"; the other stops each front end words itself (the
// window keeps its classic size checks, the command line names the
// smallest block size), so for those this gives nothing.
std::optional<QString> commonStopText(const Stop& stop);

// "Datei <name> existiert.": the window asks on ("Überschreiben?"), the
// command line refuses ("Überschreiben nur mit --force").
QString fileExistsText(const QString& name);

} // namespace teilomat
