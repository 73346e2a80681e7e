#pragma once

#include "platform/interaction.h"

#include <QString>
#include <QStringList>

namespace teilomat::testing {

struct ShellCall {
    QString target;
    QString workingDirectory;
    Shell::ShowState show;
};

class FakeShell : public Shell {
public:
    int open(const QString& target, const QString& workingDirectory, ShowState show) override
    {
        calls.push_back({target, workingDirectory, show});
        return result;
    }

    std::vector<ShellCall> calls;
    // Returned by every open(), whatever its target.
    int result = 42;
};

class RecordingErrorReport : public ErrorReport {
public:
    void show(const QString& message) override { messages << message; }

    QStringList messages;
};

} // namespace teilomat::testing
