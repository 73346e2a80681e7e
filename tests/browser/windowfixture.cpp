#include "windowfixture.h"

#include "gui/directorytree.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace teilomat::testkit {

void WindowTest::SetUp()
{
    TempDirTest::SetUp();
    ASSERT_TRUE(exeDir_.isValid());
}

void WindowTest::TearDown()
{
    window_.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "an action left its cursor behind";
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    TempDirTest::TearDown();
}

void WindowTest::writeSettings(const SettingsLines& keys)
{
    QByteArray text = "[param]\r\n";
    for (const auto& [key, value] : keys)
        text += (key + QLatin1Char('=') + value).toUtf8() + "\r\n";
    writeFile(settingsPath(), text);
}

void WindowTest::writeSettingsHere(const SettingsLines& changes)
{
    SettingsLines keys{{"dir", dirPath()},   {"secur", "0"},        {"killquell", "0"}, {"disksize", "1"},
                       {"freierblock", "0"}, {"blocksize", "1024"}, {"filemode", "0"}};
    for (const auto& [key, value] : changes) {
        for (auto& entry : keys) {
            if (entry.first == key)
                entry.second = value;
        }
    }
    writeSettings(keys);
}

Thauptf& WindowTest::create(const QString& executablePath)
{
    ThauptfServices services;
    services.executablePath = executablePath.isEmpty() ? exePath() : executablePath;
    services.dialogs = realBoxes_ ? static_cast<Dialogs*>(realBoxes_.get()) : &dialogs_;
    services.shell = &shell_;
    services.showInfoDialog = [this](QWidget*) { ++infoDialogsShown_; };
    window_ = std::make_unique<Thauptf>(services);
    if (realBoxes_)
        realBoxes_->setOwner(window_.get());
    return *window_;
}

void WindowTest::useRealMessageBoxes()
{
    realBoxes_ = std::make_unique<MessageBoxDialogs>(QStringLiteral("Teilomat"));
}

Thauptf& WindowTest::start(const QString& executablePath)
{
    create(executablePath);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
}

QStringList WindowTest::settingsFileLines() const
{
    return QString::fromUtf8(readFile(settingsPath())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QListWidget* WindowTest::fileList() const
{
    return control<QListWidget>("filelb");
}

QStringList WindowTest::visibleNames() const
{
    QStringList names;
    for (int row = 0; row < fileList()->count(); ++row)
        names.append(fileList()->item(row)->text());
    return names;
}

QString WindowTest::status() const
{
    return control<QLabel>("Statusl")->text();
}

void WindowTest::setStatus(const QString& text)
{
    control<QLabel>("Statusl")->setText(text);
}

QString WindowTest::treeDirectory() const
{
    return control<DirectoryTree>("dirlb")->directory();
}

QString WindowTest::renameText() const
{
    return control<QLineEdit>("rne")->text();
}

void WindowTest::clickRow(int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    QListWidget* list = fileList();
    ASSERT_LT(row, list->count());
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), button, modifiers, centre);
}

void WindowTest::clickButton(const char* name)
{
    QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
}

void WindowTest::selectRows(const QList<int>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        clickRow(rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
}

void WindowTest::selectNames(const QStringList& names)
{
    QList<int> rows;
    for (const QString& name : names) {
        const int row = int(visibleNames().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        rows.append(row);
    }
    selectRows(rows);
}

bool WindowTest::selectionButtonsEnabled() const
{
    const bool rename = control<QPushButton>("rnb")->isEnabled();
    for (const char* name : {"killb", "Splittb", "mergeb"})
        EXPECT_EQ(control<QPushButton>(name)->isEnabled(), rename) << name;
    return rename;
}

} // namespace teilomat::testkit
