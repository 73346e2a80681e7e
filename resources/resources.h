#pragma once

#include <QString>

namespace teilomat::resources {

// The maker's logo, a 335 x 194 Windows bitmap.
inline constexpr char LogoPath[] = ":/teilomat/logo.bmp";
// The release notes, UTF-8, one line per line of the info dialog's memo.
inline constexpr char ReleaseNotesPath[] = ":/teilomat/releasenotes.txt";

// The text of the release notes; the line break that ends the file's last
// line is left out, so the memo gets no empty line after it.
QString releaseNotes();

} // namespace teilomat::resources
