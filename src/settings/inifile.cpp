/*
 * Carries integers and booleans as text over one string read and one string write, so the profile
 * functions are called only in readString and writeString. On reading, a boolean goes through
 * readInteger and from there through readString. Text that does not convert ends here as the
 * default, while an error from a write goes on to the caller.
 */
#include "inifile.h"

#include "blockfiles/blocksize.h"
#include "platform/profile.h"

#include <utility>

namespace teilomat {

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return GetPrivateProfileString(section, key, defaultValue, fileName_);
}

std::int32_t IniFile::readInteger(const QString& section, const QString& key, std::int32_t defaultValue) const
{
    // With an empty default, a missing key and an empty value look alike.
    const QString text = readString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    try {
        return ParseIntegerText(text);
    } catch (const ConversionError&) {
        return defaultValue;
    }
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    WritePrivateProfileString(section, key, value, fileName_);
}

void IniFile::writeInteger(const QString& section, const QString& key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace teilomat
