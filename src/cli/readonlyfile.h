#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace teilomat {

// A file opened for reading only, so that checks work on read-only files
// too (the engine opens its sources for writing as well). Closed on every
// way out; failures raise IoError.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& name);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Up to maxBytes; 0 at the end.
    std::int64_t read(char* buffer, std::int64_t maxBytes);

private:
    int descriptor_;
};

QByteArray ReadWholeFile(const QString& name);

// The size of the file; raises IoError.
std::int64_t SizeOfFile(const QString& name);

} // namespace teilomat
