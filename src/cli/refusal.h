#pragma once

#include "cli/exitstatus.h"
#include "platform/error.h"

#include <QStringList>

namespace teilomat {

// A command that stops: its messages, one line each, and the exit status.
class Refusal : public Error {
public:
    explicit Refusal(const QString& message, int status = exitstatus::Failed) : Refusal(QStringList{message}, status) {}
    Refusal(const QStringList& messages, int status) : Error(messages.join(u'\n')), messages_(messages), status_(status)
    {
    }
    const QStringList& messages() const { return messages_; }
    int status() const { return status_; }

private:
    QStringList messages_;
    int status_;
};

} // namespace teilomat
