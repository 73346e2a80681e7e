#pragma once

#include "filelist/filtermode.h"

#include <QString>

namespace teilomat {

// The window's controls as the settings see them. The window implements the
// radio-button rules: setting a radio button on behaves as the user's choice
// only when it was off (the others of its group turn off, its click
// reaction runs); setting one off does nothing more (so both block-size
// choices can end up off).
class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    virtual QString directory() const = 0;
    virtual void setDirectory(const QString& directory) = 0; // the tree's directory change; may raise IoError
    virtual bool safetyChecks() const = 0;                   // securchb
    virtual void setSafetyChecks(bool on) = 0;
    virtual bool deleteSources() const = 0; // killquellchb
    virtual void setDeleteSources(bool on) = 0;
    virtual bool floppyChosen() const = 0; // diskrb
    virtual void setFloppyChosen(bool on) = 0;
    virtual bool customChosen() const = 0; // fbrb
    virtual void setCustomChosen(bool on) = 0;
    virtual QString blockSizeText() const = 0; // blocksizee
    virtual void setBlockSizeText(const QString& text) = 0;
    virtual FilterMode filterMode() const = 0; // dallerb, dsplittrb, dmergerb
    virtual void setFilterMode(FilterMode mode) = 0;
};

// The settings file "teilomat.ini" in the executable's directory, with or
// without a trailing "/".
QString SettingsFilePath(const QString& executableDirectory);

// Reads the seven keys of section "param" in order and puts each value into
// its control at once. A missing file, section or key, or an integer that
// is no integer text, gives the key's default. A "dir" that cannot be
// entered stops the loading with its IoError; the later keys are not read.
void LoadSettings(const QString& settingsFile, SettingsControls& controls);

// Writes the seven keys in order, one write each. Raises Error "nach <full
// name> kann nicht geschrieben werden" at the first key that fails; the
// keys before it stay written, the ones after it are not written.
void SaveSettings(const QString& settingsFile, const SettingsControls& controls);

} // namespace teilomat
