#include "checksumfile.h"

#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace teilomat {
namespace {

constexpr qsizetype DigestBytes = 32;

bool needsEscaping(const QByteArray& name)
{
    return name.contains('\\') || name.contains('\n') || name.contains('\r');
}

QByteArray escaped(QByteArray name)
{
    return name.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r");
}

// The name behind a leading backslash; nothing for an escape that
// sha256sum does not write.
std::optional<QByteArray> unescaped(const QByteArray& name)
{
    QByteArray result;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            result += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            result += '\\';
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return result;
}

// One line without its line end; nothing when it is no checksum line.
std::optional<ChecksumLine> parseLine(QByteArray line)
{
    static const QRegularExpression plainForm(QStringLiteral("^([0-9a-fA-F]{64}) [ *](.+)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tagForm(QStringLiteral("^SHA256 \\((.+)\\) = ([0-9a-fA-F]{64})$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const bool isEscaped = line.startsWith('\\');
    if (isEscaped)
        line.remove(0, 1);
    // The expressions see the name's bytes as Latin-1, one character each.
    const QString text = QString::fromLatin1(line);
    QString hex;
    QString name;
    if (const QRegularExpressionMatch plain = plainForm.match(text); plain.hasMatch()) {
        hex = plain.captured(1);
        name = plain.captured(2);
    } else if (const QRegularExpressionMatch tag = tagForm.match(text); tag.hasMatch()) {
        name = tag.captured(1);
        hex = tag.captured(2);
    } else {
        return std::nullopt;
    }
    std::optional<QByteArray> nameBytes = name.toLatin1();
    if (isEscaped)
        nameBytes = unescaped(*nameBytes);
    if (!nameBytes)
        return std::nullopt;
    return ChecksumLine{QByteArray::fromHex(hex.toLatin1()), decodeFileName(*nameBytes)};
}

} // namespace

namespace {

QString messageOf(ChecksumFileError::Kind kind, const QString& file, qsizetype line)
{
    if (kind == ChecksumFileError::Kind::TooLarge)
        return file + QStringLiteral(" ist zu groß für eine Prüfsummendatei");
    return QStringLiteral("Zeile %1 von %2 ist keine Prüfsummenzeile").arg(line).arg(file);
}

} // namespace

ChecksumFileError::ChecksumFileError(Kind kind, QString file, qsizetype line)
    : Error(messageOf(kind, file, line)), kind_(kind), file_(std::move(file)), line_(line)
{
}

QString ChecksumFileName(const QString& stem)
{
    return stem + QStringLiteral(".sha256");
}

QByteArray FormatChecksumLines(const QList<ChecksumLine>& lines)
{
    QByteArray text;
    for (const ChecksumLine& line : lines) {
        Q_ASSERT(line.digest.size() == DigestBytes);
        const QByteArray name = encodeFileName(line.name);
        if (needsEscaping(name))
            text += '\\' + line.digest.toHex() + "  " + escaped(name) + '\n';
        else
            text += line.digest.toHex() + "  " + name + '\n';
    }
    return text;
}

QList<ChecksumLine> ParseChecksumLines(const QByteArray& text, const QString& checksumFileName)
{
    QList<ChecksumLine> lines;
    const QList<QByteArray> rawLines = text.split('\n');
    for (qsizetype index = 0; index < rawLines.size(); ++index) {
        QByteArray line = rawLines[index];
        // A name that ends in CR is escaped, so a CR here ends the line.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::optional<ChecksumLine> parsed = parseLine(line);
        if (!parsed)
            throw ChecksumFileError(ChecksumFileError::Kind::NoChecksumLine, checksumFileName, index + 1);
        lines.append(*parsed);
    }
    return lines;
}

std::int64_t LargestChecksumFileSize(std::int64_t pieceCount)
{
    // "\", 64 hex digits, two blanks, a name of 255 bytes that escaping can
    // double, the line end; and 64 KiB for comments.
    constexpr std::int64_t LongestLine = 1 + 64 + 2 + 2 * 255 + 2;
    constexpr std::int64_t RoomForComments = 64 * 1024;
    return (pieceCount + 1) * LongestLine + RoomForComments;
}

QList<ChecksumLine> ReadChecksumFile(const DirectoryHandle& directory, const QString& checksumFileName,
                                     std::int64_t largestSize)
{
    const auto tooLarge = [&] { return ChecksumFileError(ChecksumFileError::Kind::TooLarge, checksumFileName); };
    File file = File::openReadOnly(directory, checksumFileName);
    if (file.size() > largestSize)
        throw tooLarge();
    // Read no further than the limit, whatever the file grows to meanwhile.
    QByteArray text;
    char buffer[65536];
    while (const std::int64_t got = file.read(buffer, sizeof buffer)) {
        text.append(buffer, got);
        if (text.size() > largestSize)
            throw tooLarge();
    }
    file.close();
    return ParseChecksumLines(text, checksumFileName);
}

} // namespace teilomat
