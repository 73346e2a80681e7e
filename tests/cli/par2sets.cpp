/*
 * Rebuilds the test directory from a kept file tree for each case, applying losses before damage.
 */
#include "par2sets.h"

#include "support/files.h"

#include <QDir>
#include <QFile>

namespace teilomat::clitest {

QByteArray damaged(QByteArray bytes)
{
    // Needs at least 101 bytes; the shortest piece has 904. Flipping the same bit again restores
    // the byte, so damaging twice undoes it.
    bytes[100] = char(bytes[100] ^ 0x20);
    return bytes;
}

void Par2SetTest::damage(const QString& name)
{
    testkit::writeFile(name, damaged(testkit::readFile(name)));
}

void Par2SetTest::emptyDirectory()
{
    for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(name)) << name.toStdString();
}

void Par2SetTest::restore(const testkit::FileTree& files, const QStringList& lost, const QStringList& damagedFiles)
{
    emptyDirectory();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        testkit::writeFile(it.key(), it.value());
    for (const QString& name : lost)
        QFile::remove(name);
    for (const QString& name : damagedFiles)
        damage(name);
}

} // namespace teilomat::clitest
