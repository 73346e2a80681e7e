#pragma once

#include "support/files.h"
#include "support/tempdirtest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace teilomat::clitest {

// The set of the tests of PAR2 files: v.bin of 5000 bytes split at block
// size 2048, in pieces of 1024 bytes, the last of 904.
inline const QStringList Pieces = {"v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"};

// The bytes with one bit flipped: a damaged piece, of its old length, whose
// hash no longer agrees.
QByteArray damaged(QByteArray bytes);

// The temporary directory of the tests that protect, lose and damage the
// pieces of a set.
class Par2SetTest : public testkit::TempDirTest {
protected:
    // Damages the file in place.
    static void damage(const QString& name);
    // Removes every file of the directory, hidden ones too: each case of a
    // table begins in an empty one.
    static void emptyDirectory();
    // Begins a case of a table: the directory emptied and given the files,
    // then the lost ones removed and the damaged ones damaged.
    static void restore(const testkit::FileTree& files, const QStringList& lost = {},
                        const QStringList& damagedFiles = {});
};

} // namespace teilomat::clitest
