#include "joining.h"

#include "platform/directoryhandle.h"
#include "platform/file.h"

namespace teilomat {
namespace {

File openSource(const DirectoryHandle& directory, const QString& name, SourceAccess access)
{
    return access == SourceAccess::ReadWrite ? File::openExisting(directory, name)
                                             : File::openReadOnly(directory, name);
}

} // namespace

QHash<QString, FileIdentity> AppendFiles(File& target, const DirectoryHandle& directory, const QStringList& names,
                                         SourceAccess access, CopyObserver* observer)
{
    QHash<QString, FileIdentity> sourcesRead;
    for (const QString& name : names) {
        File source = openSource(directory, name, access);
        sourcesRead.insert(name, source.identity());
        if (observer)
            observer->pieceStarted(name);
        target.reserve(source.size());
        if (observer)
            source.copyRestTo(target,
                              [observer](const char* data, std::int64_t bytes) { observer->bytesCopied(data, bytes); });
        else
            source.copyRestTo(target);
        source.close();
        if (observer)
            observer->pieceFinished();
    }
    return sourcesRead;
}

} // namespace teilomat
