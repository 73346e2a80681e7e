#pragma once

#include "par2format.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace teilomat {

class DirectoryHandle;

// A recovery block found in a PAR2 file: its data, slice size bytes, lies
// in that file from the offset on.
struct Par2RecoveryBlock {
    std::uint32_t exponent = 0;
    QString file;
    std::int64_t offset = 0;
};

// A recovery set as its files describe it: the description from the
// critical packets of any of them, the recovery blocks of all.
struct Par2Set {
    Par2Description description;
    std::vector<Par2RecoveryBlock> recoveryBlocks; // one per exponent
};

struct Par2Reading {
    // Each set whose main packet and every file description checked out.
    std::vector<Par2Set> sets;
    // Packets whose header was found but whose hash or length was wrong,
    // and the files that held them; the rest of each file is still read.
    int damagedPackets = 0;
    QStringList damagedFiles;
};

// Reads the PAR2 files of these names in the directory (regular files,
// for reading only), packet by packet: each packet counts only when its own
// MD5 matches, so a damaged file is used as far as its packets check out,
// and the search for the next packet goes on past a damaged one. Packets
// of types not needed are passed over. Raises IoError for a file that
// cannot be opened or read.
Par2Reading readPar2Files(const DirectoryHandle& directory, const QStringList& names);

// The name in the set's folder of a file a PAR2 description names: the
// last part of the name it holds (after its last slash or backslash), as
// par2 create -B stores "set/big-bin.s0". Only the pieces' folder is
// looked in and written to, whatever folders the name gives. Nothing for a
// name whose last part is empty, "." or "..", or that holds a NUL byte.
std::optional<QString> par2NameInFolder(const QByteArray& name);

} // namespace teilomat
