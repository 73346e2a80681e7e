#pragma once

// The Core part of the test kit in one include: the temporary directory
// fixture, files, texts, errors, the doubles of the engine's interfaces and
// the printing of texts and stops in failure messages.
#include "support/errors.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/tempdirtest.h"
#include "support/texts.h"
