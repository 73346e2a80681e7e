#pragma once

namespace teilomat {

// Qt's own texts (standard buttons, the print dialog and the other ready-made
// dialogs) in German, from Qt's translations, whatever the user's locale:
// the windows around them speak German too. Needs the application object;
// false, with a warning, where the translations are not installed, and Qt
// then speaks English.
bool installGermanQtTexts();

} // namespace teilomat
