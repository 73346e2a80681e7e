#include "mounttable.h"

#include "filename.h"
#include "filesystem.h"

#include <QFile>

#include <optional>

#include <sys/statvfs.h>

namespace teilomat {
namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// A field of the table with each "\ooo" turned back into its byte.
QByteArray unescaped(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2])
            && isOctalDigit(field[i + 3])) {
            bytes.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return bytes;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
// mount path is the fifth field; after the optional fields, a lone "-"
// leads the file system type and the source.
std::optional<MountEntry> parseLine(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 10)
        return std::nullopt;
    for (qsizetype i = 6; i + 2 < fields.size(); ++i) {
        if (fields[i] == "-")
            return MountEntry{decodeFileName(unescaped(fields[4])), unescaped(fields[i + 2]), unescaped(fields[i + 1])};
    }
    return std::nullopt;
}

} // namespace

QList<MountEntry> parseMountInfo(QByteArrayView text)
{
    QList<MountEntry> entries;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (const std::optional<MountEntry> entry = parseLine(text.sliced(start, end - start).toByteArray()))
            entries.append(*entry);
        start = end + 1;
    }
    return entries;
}

QList<MountEntry> readMountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(table.readAll());
}

std::int64_t volumeBytesTotal(const QString& mountPath)
{
    struct statvfs info {};
    if (::statvfs(nativePath(mountPath).constData(), &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
}

} // namespace teilomat
