#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace teilomat {

class DirectoryHandle;

// The checksum file of a piece set, "<stem>.sha256", in the format of sha256sum:
// one line "<64 hex digits>  <name>" per file. A name holding a backslash,
// a line feed or a carriage return is written escaped ("\\", "\n", "\r")
// behind a leading backslash on its line, as sha256sum writes and reads it.

struct ChecksumLine {
    QByteArray digest; // 32 bytes
    QString name;
    bool operator==(const ChecksumLine&) const = default;
};

QString ChecksumFileName(const QString& stem);

QByteArray FormatChecksumLines(const QList<ChecksumLine>& lines);

// Reads what FormatChecksumLines writes and what sha256sum -c takes: also
// "*" before the name (binary mode), upper-case hex digits, the tag form
// "SHA256 (<name>) = <hex>", lines ending in CR LF and empty lines. Raises
// Error naming the first line that is none of these.
QList<ChecksumLine> ParseChecksumLines(const QByteArray& text, const QString& checksumFileName);

// Reads the checksum file (for reading only, so a read-only one too) and
// parses it. Raises IoError or the Error of ParseChecksumLines.
QList<ChecksumLine> ReadChecksumFile(const DirectoryHandle& directory, const QString& checksumFileName);

} // namespace teilomat
