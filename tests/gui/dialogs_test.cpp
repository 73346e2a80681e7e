// The message boxes, the error report and the application's title.
#include "gui/dialogs.h"
#include "support/testkit.h"
#include "support/widgets/enterinboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotCapitalised)
{
    // The name is what follows the last slash, cut at its first dot, not its last:
    // "build/teilo.mat.bin" gives "Teilo". The letters after the first are lowered, so
    // "TEILOMAT.EXE" gives "Teilomat". A name that starts with its dot has nothing before it, and
    // its title is empty, as for an empty path.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"/opt/x/teilomat", "Teilomat"},
                 {"/opt/x/TEILOMAT.EXE", "Teilomat"},
                 {"build/teilo.mat.bin", "Teilo"},
                 {"/opt/x/.hidden", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(applicationTitle(QLatin1String(c.path)), QLatin1String(c.title)) << c.path;
}

TEST(ErrorReportText, AddsADotAfterCharactersThatSortAfterIt)
{
    // The last character decides, by its code against that of the dot (0x2E). Letters, digits and
    // "?" (0x3F) lie above it and get a dot, which is why "Wirklich?" becomes "Wirklich?.". "-"
    // (0x2D), ")" (0x29) and "!" (0x21) lie below and get none; a dot is not doubled and an empty
    // message stays empty.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {{"Datei nicht gefunden", "Datei nicht gefunden."},
                 {"E/A-Fehler 1234", "E/A-Fehler 1234."},
                 {"Wirklich?", "Wirklich?."},
                 {"Schon da.", "Schon da."},
                 {"Strich -", "Strich -"},
                 {"(Klammer)", "(Klammer)"},
                 {"Halt!", "Halt!"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(errorReportText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
    // A last letter outside ASCII counts as above the dot too.
    EXPECT_EQ(errorReportText(QStringLiteral("Größe ü")), QStringLiteral("Größe ü."));
}

class MessageBoxTest : public ::testing::Test {
protected:
    // The values are copied out while the box is open, so a test can check them after the call has
    // returned and the box may be gone.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool owned = false;
        Qt::TextFormat format = Qt::AutoText;
        QStringList captions;
    };

    // Runs the call that shows a box, inspects the box and presses one of
    // its buttons.
    Seen showAndPress(const std::function<void()>& call, QMessageBox::StandardButton press)
    {
        Seen seen;
        QTimer poll;
        poll.setInterval(10);
        // The call blocks in the box's own event loop, so the box can only be reached from a timer
        // that runs inside that loop. The timer must be started before the call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box may not be up at this tick; the next one, 10 ms later, looks again.
            if (!box)
                return;
            // Stopped before the click, so that no further tick presses a button a second time.
            poll.stop();
            seen = {box->windowTitle(),       box->text(),       box->icon(), box->standardButtons(),
                    box->parent() != nullptr, box->textFormat(), {}};
            for (QAbstractButton* button : box->buttons())
                seen.captions.append(button->text());
            // The order of the buttons depends on the platform's style. Sorted, the captions
            // compare with a fixed list, which a test must therefore give in sorted order.
            seen.captions.sort();
            // The click comes last because it ends the box. The button must be one the box has, as
            // button() gives null for any other.
            box->button(press)->click();
        });
        poll.start();
        call();
        return seen;
    }
};

TEST_F(MessageBoxTest, QuestionBoxIsFrageWithoutIcon)
{
    QWidget owner;
    MessageBoxDialogs dialogs(QStringLiteral("Teilomat"), &owner);
    // Starts as the opposite of the expected answer, so that a call that leaves it unchanged fails
    // the test. The second question then has to turn the false back to true.
    bool answer = true;
    Seen seen =
        showAndPress([&] { answer = dialogs.askYesNo(QStringLiteral("Datei a wirklich löschen?")); }, QMessageBox::No);
    EXPECT_FALSE(answer);
    EXPECT_EQ(seen.title, QStringLiteral("FRAGE"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.captions, QStringList({"&Ja", "&Nein"}));
    EXPECT_EQ(seen.text, QStringLiteral("Datei a wirklich löschen?"));
    EXPECT_TRUE(seen.owned);

    seen = showAndPress([&] { answer = dialogs.askOkCancel(QStringLiteral("Wirklich \r\n\"/a\"?")); }, QMessageBox::Ok);
    EXPECT_TRUE(answer);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(seen.captions, QStringList({"Abbrechen", "OK"}));
    // The "\r\n" of the message reaches the box as a single "\n".
    EXPECT_EQ(seen.text, QStringLiteral("Wirklich \n\"/a\"?"));
}

// Enter, pressed where the user's key goes (the widget with the focus),
// gives the default answer that the caller named.
TEST_F(MessageBoxTest, EnterGivesTheNamedDefaultAnswer)
{
    // The two defaults lead to opposite answers, so a box that ignored the caller's choice would
    // fail one of the cases.
    const struct {
        QuestionBox::Answer defaultAnswer;
        const char* defaultCaption;
        bool enterAnswers;
    } cases[] = {{QuestionBox::Answer::No, "&Nein", false}, {QuestionBox::Answer::Yes, "&Ja", true}};
    QWidget owner;
    MessageBoxDialogs dialogs(QStringLiteral("Teilomat"), &owner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultCaption);
        // Must exist before the question is asked, since askYesNo returns only after the box has
        // been answered.
        EnterInEachMessageBox enter;
        const bool answer = dialogs.askYesNo(QStringLiteral("Datei a wirklich löschen?"), c.defaultAnswer);
        ASSERT_EQ(enter.seen.size(), 1u);
        EXPECT_TRUE(enter.seen[0].focusInBox);
        EXPECT_EQ(enter.seen[0].defaultButton, QLatin1String(c.defaultCaption));
        EXPECT_EQ(answer, c.enterAnswers);
    }
}

TEST_F(MessageBoxTest, ErrorBoxIsFehlerWithOk)
{
    MessageBoxDialogs dialogs(QStringLiteral("Teilomat"));
    const Seen seen = showAndPress(
        [&] { dialogs.showErrorBox(QStringLiteral("Datei schreibgeschützt oder existiert schon")); }, QMessageBox::Ok);
    EXPECT_EQ(seen.title, QStringLiteral("FEHLER"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Unlike the error report, this box shows its text unchanged: no dot is added although the
    // message ends in a letter.
    EXPECT_EQ(seen.text, QStringLiteral("Datei schreibgeschützt oder existiert schon"));
}

TEST_F(MessageBoxTest, ErrorReportBelongsToTheApplicationAndShowsTheStopIcon)
{
    // An owner is given on purpose: the report must come up without a parent even when the dialogs
    // have one.
    QWidget owner;
    MessageBoxDialogs dialogs(QStringLiteral("Teilomat"), &owner);
    const Seen seen = showAndPress([&] { dialogs.show(QStringLiteral("Dateizugriff verweigert")); }, QMessageBox::Ok);
    EXPECT_EQ(seen.title, QStringLiteral("Teilomat"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.text, QStringLiteral("Dateizugriff verweigert."));
    EXPECT_FALSE(seen.owned);
}

TEST_F(MessageBoxTest, FileNamesShowAsTheyAreNotAsMarkup)
{
    MessageBoxDialogs dialogs(QStringLiteral("Teilomat"));
    const Seen seen = showAndPress([&] { dialogs.askYesNo(QStringLiteral("Datei <b>fett</b>.txt wirklich löschen?")); },
                                   QMessageBox::Yes);
    // With Qt's default, AutoText, the tags in the name would be taken for rich text and vanish
    // from the display.
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, QStringLiteral("Datei <b>fett</b>.txt wirklich löschen?"));
}

} // namespace
} // namespace teilomat
