// The error table: errno values, codes and messages.
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/testing/faultinjection.h"

#include "platform/testing/systemaids.h"
#include "support/testkit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

TEST(IoErrorTest, MapsErrnoToTheTableAndItsMessages)
{
    struct Case {
        int errnoValue;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, 2, "Datei nicht gefunden"},
        {ENOTDIR, 3, "Ungültiger Dateiname"},
        {ENAMETOOLONG, 3, "Ungültiger Dateiname"},
        {EINVAL, 3, "Ungültiger Dateiname"},
        {EMFILE, 4, "Zu viele geöffnete Dateien"},
        {ENFILE, 4, "Zu viele geöffnete Dateien"},
        {EACCES, 5, "Dateizugriff verweigert"},
        {EPERM, 5, "Dateizugriff verweigert"},
        {EROFS, 5, "Dateizugriff verweigert"},
        {EISDIR, 5, "Dateizugriff verweigert"},
        {ENOSPC, 101, "Zu wenig Speicherplatz"},
        {EDQUOT, 101, "Zu wenig Speicherplatz"},
        {EFBIG, 101, "Zu wenig Speicherplatz"},
        // Unknown errno values keep their number, also where it equals a table code.
        {EIO, EIO, "E/A-Fehler 5"},
        {ENETDOWN, ENETDOWN, "E/A-Fehler 100"},
    };
    for (const Case& c : cases) {
        const IoError error = IoError::fromErrno(c.errnoValue);
        EXPECT_EQ(error.code(), c.code) << c.errnoValue;
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.errnoValue;
    }
    EXPECT_EQ(IoError(100).message(), QStringLiteral("Versuch hinter dem Dateiende zu lesen"));
    EXPECT_EQ(IoError(106).message(), QStringLiteral("Ungültige numerische Eingabe"));
}

} // namespace
} // namespace teilomat
