// Builds in every engine target: the fence stops only the window's and the
// command line's headers, never one of the engine's folders.
#include "blockfiles/split.h"
#include "checksums/checksumfile.h"
#include "filelist/filelist.h"
#include "platform/error.h"
#include "settings/settings.h"

int probeEngineHeaders()
{
    return 0;
}
