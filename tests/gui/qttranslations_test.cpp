// Qt's own texts speak German.
#include "gui/qttranslations.h"
#include "support/testkit.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>

namespace teilomat {
namespace {

using namespace testkit;

// The window tests start like the program, with Qt's German texts loaded,
// and run with LANG=C: the German comes from the translations, not from
// the locale.
TEST(QtTexts, StandardButtonsSpeakGermanWhateverTheLocale)
{
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("C"));
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* caption;
    } cases[] = {{QDialogButtonBox::Cancel, "Abbrechen"},
                 {QDialogButtonBox::Close, "Schließen"},
                 {QDialogButtonBox::Yes, "&Ja"},
                 {QDialogButtonBox::No, "&Nein"}};
    for (const auto& c : cases) {
        QDialogButtonBox box(c.button);
        EXPECT_EQ(box.button(c.button)->text(), QString::fromUtf8(c.caption)) << c.caption;
    }
}

} // namespace
} // namespace teilomat
