#pragma once

#include "info/printing.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <functional>
#include <random>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTimer;

namespace teilomat {

class ErrorReport;
class LinkLabel;
class Shell;

// The about box: the maker's logo with the watching eyes, name and version,
// the links, the buttons "Drucken" and "&Zurück" and the release notes.
// The main window creates one for each showing, runs it modally and
// destroys it; nothing of it survives into the next showing.
class Tinfof : public QDialog {
    Q_OBJECT
public:
    // Shows the print dialog for the printer, modally; Accepted when the
    // user confirms it. Replaceable, so that tests can answer it.
    using PrintDialogRunner = std::function<QDialog::DialogCode(QPrinter& printer, QWidget* parent)>;

    Tinfof(Shell& shell, ErrorReport& errors, QWidget* parent = nullptr);
    ~Tinfof() override;

    void setPrintDialogRunner(PrintDialogRunner runner);
    // Sees every piece of text that printing draws.
    void setPrintObserver(printing::PageTextWriter::Observer observer);

    bool eyesClosed() const { return FEyesClosed != 0; }
    QPoint pupilOffset() const { return {FPupilDX, FPupilDY}; }
    // The eyes' picture; null until the first drawing.
    const QImage& eyesPicture() const { return FEyesPicture; }

public slots:
    void zurueckbClick();
    void animtTimer();
    void blinztTimer();
    void wwwlinkstClick();
    void emaillinkstClick();
    void druckbClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    void DrawEyes();
    QImage& eyesCanvas();
    void showEyesPicture();
    void PrintMemo(QPlainTextEdit* memo);
    int randomBelow(int n);

    Shell& FShell;
    ErrorReport& FErrors;

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QTimer* animt = nullptr;
    QTimer* blinzt = nullptr;
    QLabel* Norwel_Logo = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    LinkLabel* wwwlinkst = nullptr;
    LinkLabel* emaillinkst = nullptr;
    QPlainTextEdit* infom = nullptr;
    QPushButton* zurueckb = nullptr;
    QPushButton* druckb = nullptr;

    PrintDialogRunner FPrintDialogRunner;
    printing::PageTextWriter::Observer FPrintObserver;
    bool FPrinting = false;

    quint8 FEyesClosed = 0;
    int FPupilDX = 0;
    int FPupilDY = 0;
    QPoint FCursorPos;
    QImage FEyesPicture;
    std::mt19937 FRandom;
};

} // namespace teilomat
