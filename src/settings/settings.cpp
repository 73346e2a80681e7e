#include "settings.h"

#include "inifile.h"

namespace teilomat {
namespace {

const QString Section = QStringLiteral("param");
// Shown when the settings name no directory: the file system's root.
const QString DefaultDirectory = QStringLiteral("/");

namespace key {
const QString Directory = QStringLiteral("dir");
const QString SafetyChecks = QStringLiteral("secur");
const QString DeleteSources = QStringLiteral("killquell");
const QString FloppyChosen = QStringLiteral("disksize");
const QString CustomChosen = QStringLiteral("freierblock");
const QString BlockSizeText = QStringLiteral("blocksize");
const QString FilterMode = QStringLiteral("filemode");
} // namespace key

FilterMode filterModeFromStored(std::int32_t value)
{
    switch (value) {
    case 0:
        return FilterMode::All;
    case 1:
        return FilterMode::SplitCandidates;
    default:
        return FilterMode::Pieces;
    }
}

} // namespace

QString SettingsFilePath(const QString& executableDirectory)
{
    const QString directory = executableDirectory.endsWith(u'/') ? executableDirectory : executableDirectory + u'/';
    return directory + QStringLiteral("teilomat.ini");
}

void LoadSettings(const QString& settingsFile, SettingsControls& controls)
{
    const IniFile ini(settingsFile);
    const QString directory = ini.readString(Section, key::Directory, DefaultDirectory);
    // File names compare exactly here, case included.
    if (!directory.isEmpty() && directory != controls.directory())
        controls.setDirectory(directory);
    controls.setSafetyChecks(ini.readBool(Section, key::SafetyChecks, true));
    controls.setDeleteSources(ini.readBool(Section, key::DeleteSources, true));
    controls.setFloppyChosen(ini.readBool(Section, key::FloppyChosen, true));
    controls.setCustomChosen(ini.readBool(Section, key::CustomChosen, false));
    controls.setBlockSizeText(ini.readString(Section, key::BlockSizeText, QStringLiteral("1024")));
    controls.setFilterMode(filterModeFromStored(ini.readInteger(Section, key::FilterMode, 0)));
}

void SaveSettings(const QString& settingsFile, const SettingsControls& controls)
{
    IniFile ini(settingsFile);
    ini.writeString(Section, key::Directory, controls.directory());
    ini.writeBool(Section, key::SafetyChecks, controls.safetyChecks());
    ini.writeBool(Section, key::DeleteSources, controls.deleteSources());
    ini.writeBool(Section, key::FloppyChosen, controls.floppyChosen());
    ini.writeBool(Section, key::CustomChosen, controls.customChosen());
    ini.writeString(Section, key::BlockSizeText, controls.blockSizeText());
    ini.writeInteger(Section, key::FilterMode, static_cast<std::int32_t>(controls.filterMode()));
}

} // namespace teilomat
