#include "par2sets.h"

#include "support/files.h"

#include <QDir>
#include <QFile>

namespace teilomat::clitest {

QByteArray damaged(QByteArray bytes)
{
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

} // namespace teilomat::clitest
