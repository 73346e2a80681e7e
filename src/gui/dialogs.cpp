#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace teilomat {

namespace {

// Message texts may hold CR LF line ends; the box breaks lines at LF only.
QString displayText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox::StandardButton runBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, displayText(text), buttons, owner);
    // File names must show as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // The German desktop's captions, whatever translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Yes, "&Ja"},
                                                                            {QMessageBox::No, "&Nein"},
                                                                            {QMessageBox::Ok, "OK"},
                                                                            {QMessageBox::Cancel, "Abbrechen"}};
    for (const auto& [button, caption] : captions) {
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf8(caption));
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QString applicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString errorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

MessageBoxDialogs::MessageBoxDialogs(QString applicationTitle, QWidget* owner)
    : title_(std::move(applicationTitle)), owner_(owner)
{
}

bool MessageBoxDialogs::doAskYesNo(const QString& question, Answer defaultAnswer)
{
    const QMessageBox::StandardButton defaultButton = defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No;
    return runBox(owner_, QMessageBox::NoIcon, QStringLiteral("FRAGE"), question, QMessageBox::Yes | QMessageBox::No,
                  defaultButton)
        == QMessageBox::Yes;
}

bool MessageBoxDialogs::askOkCancel(const QString& question)
{
    return runBox(owner_, QMessageBox::NoIcon, QStringLiteral("FRAGE"), question, QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessageBoxDialogs::showErrorBox(const QString& message)
{
    runBox(owner_, QMessageBox::NoIcon, QStringLiteral("FEHLER"), message, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxDialogs::show(const QString& message)
{
    // No owner: the report belongs to the application, like its title.
    runBox(nullptr, QMessageBox::Critical, title_, errorReportText(message), QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxDialogs::beep()
{
    QApplication::beep();
}

} // namespace teilomat
