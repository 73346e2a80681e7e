#pragma once

#include <QString>

#include <cstdint>

namespace teilomat {

// One INI file, read and written value by value through the profile
// functions: every call opens and closes the file, nothing is held open or
// cached between calls. Integers are read with the program's one integer
// rule (ParseIntegerText); booleans are integers, any value but 0 is on.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return fileName_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // An empty text, or one that is no integer text, gives the default.
    std::int32_t readInteger(const QString& section, const QString& key, std::int32_t defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each raises Error "nach <full name> kann nicht geschrieben werden".
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, std::int32_t value);
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QString fileName_;
};

} // namespace teilomat
