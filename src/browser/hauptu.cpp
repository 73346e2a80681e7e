#include "hauptu.h"

#include "blockfiles/blocksize.h"
#include "browser/filelistwidgets.h"
#include "gui/classicstyle.h"
#include "gui/dialogs.h"
#include "gui/directorytree.h"
#include "gui/drivebox.h"
#include "gui/fonts.h"
#include "gui/radiogroup.h"
#include "platform/error.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace teilomat {

namespace {

const char* const SansSerif = "MS Sans Serif";
const char* const Monospace = "Courier New";
constexpr int FileListLineHeight = 14;

// The mouse events that move the focus to the control they reach.
bool isPressOrWheel(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
}

template <typename Control>
Control* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

template <typename Control>
Control* placeCaptioned(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height)
{
    auto* control = place<Control>(parent, name, left, top, width, height);
    control->setText(caption);
    return control;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left,
                         int top, int width, int height)
{
    auto* button = placeCaptioned<QPushButton>(parent, name, caption, left, top, width, height);
    button->setToolTip(hint);
    return button;
}

QLabel* placeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* label = placeCaptioned<QLabel>(parent, name, caption, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A caption label grows to the width of its text, as labels that size
// themselves do, where the substitute font is wider than the designed one.
QLabel* placeCaption(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height)
{
    QLabel* label = placeLabel(parent, name, caption, left, top, width, height);
    const int inkWidth = label->fontMetrics().tightBoundingRect(caption).right() + 1;
    label->resize(qMax(width, inkWidth), height);
    return label;
}

// The directory the program was started in, or the root when the system
// cannot tell it (it has been removed meanwhile).
QString startDirectory()
{
    try {
        return directoryText(currentDirectory());
    } catch (const IoError&) {
        return QStringLiteral("/");
    }
}

QFrame* placePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

Thauptf::Thauptf(ThauptfServices services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("hauptf"));
    setWindowTitle(QStringLiteral("Norwel Teilomat (Version 1.2)"));
    setFont(fontWithPixelHeight(QLatin1String(SansSerif), 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    createLayout();
    resize(ClientWidth, ClientHeight);
    connectHandlers();
    // Key preview: every key of the window passes the filter first.
    qApp->installEventFilter(this);

    // The tree, its drive and the listing start on the directory the
    // program was started in, which already is the current directory.
    const QString start = startDirectory();
    dirlb->showDirectory(start);
    dcb->showDriveOf(start);
    flb->setDirectory(start);
    dcb->setFocus();

    guarded([this] { FormCreate(); });
}

Thauptf::~Thauptf()
{
    qApp->removeEventFilter(this);
}

QString Thauptf::directoryPart(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Thauptf::settingsFile() const
{
    return SettingsFilePath(FExeDir);
}

// ---- Layout ---------------------------------------------------------------

void Thauptf::createLayout()
{
    Panel2 = placePanel(this, "Panel2");
    Panel1 = placePanel(this, "Panel1");
    createUpperPanel();
    createBottomPanel();
    setTabOrder();
    // Each container's radio buttons would otherwise count as one group
    // with those of the containers inside it.
    new RadioGroup({diskrb, fbrb}, this);
    new RadioGroup({dallerb, dsplittrb, dmergerb}, this);

    // Check boxes, radio buttons and the group box get the looks they were
    // laid out for.
    auto* classic = new ClassicControlStyle;
    classic->setParent(this);
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            button->setStyle(classic);
    }
    GroupBox1->setStyle(classic);
}

void Thauptf::createBottomPanel()
{
    udb = placeButton(Panel1, "udb", QStringLiteral("Update"), QStringLiteral("Update Dateiverzeichnis"), 8, 8, 53, 25);
    killb = placeButton(Panel1, "killb", QStringLiteral("Lösche"), QStringLiteral("Lösche markierte Dateien"), 64, 8,
                        53, 25);
    Splittb = placeButton(Panel1, "Splittb", QStringLiteral("Splitte"), QStringLiteral("Splitte markierte Dateien"),
                          120, 8, 53, 25);
    mergeb = placeButton(Panel1, "mergeb", QStringLiteral("Merge"),
                         QStringLiteral("Merge markierte Dateiblöcke zu einer Datei"), 176, 8, 49, 25);
    infob = placeButton(Panel1, "infob", QStringLiteral("Info"), QStringLiteral("Info zu Teilomat"), 336, 8, 49, 25);
    endeb = placeButton(Panel1, "endeb", QStringLiteral("Ende"), QStringLiteral("Beende Teilomat"), 388, 8, 45, 25);
}

void Thauptf::createUpperPanel()
{
    dcb = place<DriveBox>(Panel2, "dcb", 4, 4, 185, 19);
    dirlb = place<DirectoryTree>(Panel2, "dirlb", 4, 28, 185, 148);
    // Created before the visible list, so it lies behind it.
    flb = place<FileListing>(Panel2, "flb", 204, 28, 97, 101);
    filelb = place<SelectionList>(Panel2, "filelb", 196, 4, 237, 172);
    filelb->setFont(fontWithPixelHeight(QLatin1String(Monospace), 11));
    filelb->setLineHeight(FileListLineHeight);

    Label1 = placeCaption(Panel2, "Label1", QStringLiteral("Zeige Dateien:"), 196, 184, 70, 13);
    dallerb = placeCaptioned<QRadioButton>(Panel2, "dallerb", QStringLiteral("Alle"), 196, 200, 41, 17);
    dsplittrb = placeCaptioned<QRadioButton>(Panel2, "dsplittrb", QStringLiteral("nur Splitt"), 196, 216, 65, 17);
    dmergerb = placeCaptioned<QRadioButton>(Panel2, "dmergerb", QStringLiteral("nur Merge"), 196, 232, 69, 17);
    dallerb->setChecked(true);

    Button1 = placeCaptioned<QPushButton>(Panel2, "Button1", QStringLiteral("Ausführen"), 272, 180, 159, 21);
    rnb = placeCaptioned<QPushButton>(Panel2, "rnb", QStringLiteral("Umbennen in"), 192, 252, 75, 21);
    rne = place<QLineEdit>(Panel2, "rne", 272, 252, 161, 21);

    GroupBox1 = place<QGroupBox>(Panel2, "GroupBox1", 4, 180, 185, 93);
    GroupBox1->setTitle(QStringLiteral("Optionen"));
    createOptionsGroup();

    Statusl = placeLabel(Panel2, "Statusl", QStringLiteral("Statusl"), 4, 280, 429, 21);
    Statusl->setFont(fontWithPixelHeight(QLatin1String(SansSerif), 13));
    QPalette whiteOnGrey = Statusl->palette();
    whiteOnGrey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    whiteOnGrey.setColor(QPalette::WindowText, Qt::white);
    Statusl->setPalette(whiteOnGrey);
    Statusl->setAutoFillBackground(true);
}

void Thauptf::createOptionsGroup()
{
    securchb =
        placeCaptioned<QCheckBox>(GroupBox1, "securchb", QStringLiteral("Sicherheits-Checks aktiv"), 4, 16, 137, 17);
    killquellchb = placeCaptioned<QCheckBox>(GroupBox1, "killquellchb",
                                             QStringLiteral("Lösche Quelldateien bei Aktion"), 4, 36, 169, 17);
    diskrb = placeCaptioned<QRadioButton>(GroupBox1, "diskrb", QStringLiteral("Diskette (1,44 MB)"), 4, 52, 113, 17);
    fbrb = placeCaptioned<QRadioButton>(GroupBox1, "fbrb", QStringLiteral("Blockgröße:"), 4, 68, 113, 17);
    blocksizee = placeCaptioned<QLineEdit>(GroupBox1, "blocksizee", QStringLiteral("0"), 84, 68, 53, 21);
    Label2 = placeCaption(GroupBox1, "Label2", QStringLiteral("Bytes"), 140, 72, 26, 13);
    diskrb->setChecked(true);
    blocksizee->setEnabled(false);
}

void Thauptf::setTabOrder()
{
    const QWidget* const chain[] = {dcb,     dirlb,     securchb, killquellchb, diskrb, fbrb, blocksizee,
                                    dallerb, dsplittrb, dmergerb, filelb,       rne,    rnb,  Button1,
                                    udb,     killb,     Splittb,  mergeb,       infob,  endeb};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(chain[i - 1]), const_cast<QWidget*>(chain[i]));
}

void Thauptf::connectHandlers()
{
    const auto on = [this](QAbstractButton* button, void (Thauptf::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(udb, &Thauptf::udbClick);
    on(killb, &Thauptf::killbClick);
    on(Splittb, &Thauptf::SplittbClick);
    on(mergeb, &Thauptf::mergebClick);
    on(infob, &Thauptf::infobClick);
    on(endeb, &Thauptf::endebClick);
    on(rnb, &Thauptf::rnbClick);
    on(Button1, &Thauptf::Button1Click);

    // A radio button's reaction runs when it turns on, by a click, the
    // keyboard or the settings; clicking the one already on runs nothing.
    const auto turnedOn = [this](QRadioButton* button, void (Thauptf::*handler)()) {
        connect(button, &QAbstractButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                guarded([&] { (this->*handler)(); });
        });
    };
    turnedOn(dallerb, &Thauptf::dallerbClick);
    turnedOn(dsplittrb, &Thauptf::dallerbClick);
    turnedOn(dmergerb, &Thauptf::dallerbClick);
    turnedOn(fbrb, &Thauptf::fbrbClick);
    turnedOn(diskrb, &Thauptf::diskrbClick);

    connect(dcb, &DriveBox::driveChosen, this, &Thauptf::enterDirectory);
    connect(dirlb, &DirectoryTree::lineEntered, this, &Thauptf::enterDirectory);
    connect(dirlb, &DirectoryTree::directoryChanged, this, [this](const QString& directory) {
        dcb->showDriveOf(directory);
        flb->setDirectory(directory);
        guarded([this] { dirlbChange(); });
    });
    connect(flb, &FileListing::changed, this, [this] { guarded([this] { flbChange(); }); });
    connect(flb, &FileListing::readFailed, this, &Thauptf::report);
    connect(filelb, &SelectionList::userChangedSelection, this, [this] { guarded([this] { filelbClick(); }); });
    connect(filelb, &SelectionList::mouseReleased, this, [this] { guarded([this] { filelbMouseUp(); }); });
}

// ---- Errors ---------------------------------------------------------------

template <typename Body>
bool Thauptf::guarded(Body&& body)
{
    bool completed = false;
    reportErrorsOf(
        [&] {
            body();
            completed = true;
        },
        [this](const QString& message) { report(message); });
    return completed;
}

void Thauptf::report(const QString& message)
{
    services_.dialogs->show(message);
}

// ---- Start-up, closing, keys ---------------------------------------------

void Thauptf::FormCreate()
{
    FExeDir = directoryPart(services_.executablePath);
    Statusl->clear();
    LoadSettings(settingsFile(), *this);
}

void Thauptf::closeEvent(QCloseEvent* event)
{
    // FormClose: the window closes only when the settings are saved.
    bool saved = false;
    guarded([&] {
        SaveSettings(settingsFile(), *this);
        saved = true;
    });
    event->setAccepted(saved);
}

void Thauptf::endebClick()
{
    close();
}

void Thauptf::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        endebClick();
}

bool Thauptf::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key goes first to the focused control and then, while nobody
        // takes it, up to its parents; react at the first delivery only.
        // The window's own focus control is asked, not the application's:
        // a report opened by the reaction takes the application's focus,
        // and the key still climbs this window's controls afterwards.
        QWidget* focus = focusWidget();
        if (watched == (focus ? static_cast<QObject*>(focus) : static_cast<QObject*>(this)))
            guarded([&] { FormKeyDown(static_cast<QKeyEvent*>(event)->key()); });
    } else if (event->type() == QEvent::FocusOut && watched == blocksizee) {
        // Only a move to another control of the window counts as leaving
        // the field, not a box or another window taking the activation.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const bool reported = !guarded([this] { blocksizeeExit(); });
            // The focus moves on a mouse press before the press reaches its
            // control. A report opened meanwhile has taken the press: its
            // release went to the report's box, so the control would wait
            // for it, drawn pressed, and click on a late one.
            FPressTakenByReport = reported && reason == Qt::MouseFocusReason;
        }
    } else if (FPressTakenByReport && isPressOrWheel(event->type())) {
        FPressTakenByReport = false;
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Thauptf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Panel1->setGeometry(0, height() - BottomPanelHeight, width(), BottomPanelHeight);
    Panel2->setGeometry(0, 0, width(), height() - BottomPanelHeight);
}

void Thauptf::infobClick()
{
    if (services_.showInfoDialog)
        services_.showInfoDialog(this);
}

// ---- Browsing -------------------------------------------------------------

void Thauptf::enterDirectory(const QString& directory)
{
    guarded([&] { dirlb->setDirectory(directory); });
    // After a failure the drive box returns to the tree's drive.
    dcb->showDriveOf(dirlb->directory());
}

void Thauptf::dirlbChange()
{
    udbClick();
}

void Thauptf::udbClick()
{
    flb->reread();
    rne->clear();
    setSelectionButtonsEnabled(false);
    Statusl->clear();
}

void Thauptf::flbChange()
{
    const std::int32_t size = blockSize();
    filelb->clear();
    filelb->addItems(filterFileNames(flb->names(), flb->directory(), filterMode(), size));
}

void Thauptf::filelbClick()
{
    for (const QString& name : filelb->selectedNames()) {
        rne->setText(name);
        setSelectionButtonsEnabled(true);
        FRenameSource = rne->text();
    }
}

void Thauptf::filelbMouseUp()
{
    const std::int32_t size = blockSize();
    setText(selectionSummary(filelb->selectedNames(), flb->directory(), size));
}

void Thauptf::dallerbClick()
{
    udbClick();
}

void Thauptf::fbrbClick()
{
    blocksizee->setEnabled(true);
}

void Thauptf::diskrbClick()
{
    blocksizee->setEnabled(false);
}

void Thauptf::blocksizeeExit()
{
    blocksizee->setText(NormalizeBlockSizeText(blocksizee->text()));
}

void Thauptf::setSelectionButtonsEnabled(bool enabled)
{
    for (QPushButton* button : {rnb, killb, Splittb, mergeb})
        button->setEnabled(enabled);
}

// ---- Settings -------------------------------------------------------------

void Thauptf::setRadioButton(QRadioButton* button, bool on)
{
    if (button->isChecked() == on)
        return;
    if (on)
        button->setChecked(true); // the group turns the others off; toggled runs the reaction
    else
        RadioGroup::turnOff(button);
}

QString Thauptf::directory() const
{
    return dirlb->directory();
}
void Thauptf::setDirectory(const QString& directory)
{
    if (!directory.isEmpty())
        dirlb->setDirectory(directory);
}
bool Thauptf::safetyChecks() const
{
    return securchb->isChecked();
}
void Thauptf::setSafetyChecks(bool on)
{
    securchb->setChecked(on);
}
bool Thauptf::deleteSources() const
{
    return killquellchb->isChecked();
}
void Thauptf::setDeleteSources(bool on)
{
    killquellchb->setChecked(on);
}
bool Thauptf::floppyChosen() const
{
    return diskrb->isChecked();
}
void Thauptf::setFloppyChosen(bool on)
{
    setRadioButton(diskrb, on);
}
bool Thauptf::customChosen() const
{
    return fbrb->isChecked();
}
void Thauptf::setCustomChosen(bool on)
{
    setRadioButton(fbrb, on);
}
QString Thauptf::blockSizeText() const
{
    return blocksizee->text();
}
void Thauptf::setBlockSizeText(const QString& text)
{
    blocksizee->setText(text);
}

FilterMode Thauptf::filterMode() const
{
    if (dallerb->isChecked())
        return FilterMode::All;
    if (dsplittrb->isChecked())
        return FilterMode::SplitCandidates;
    return FilterMode::Pieces;
}

void Thauptf::setFilterMode(FilterMode mode)
{
    switch (mode) {
    case FilterMode::All:
        setRadioButton(dallerb, true);
        break;
    case FilterMode::SplitCandidates:
        setRadioButton(dsplittrb, true);
        break;
    case FilterMode::Pieces:
        setRadioButton(dmergerb, true);
        break;
    }
}

// ---- Split controls and status line ---------------------------------------

std::int32_t Thauptf::blockSize()
{
    return GetBlockSize(fbrb->isChecked(), blocksizee->text(), *this);
}
bool Thauptf::safetyChecksOn()
{
    return securchb->isChecked();
}
void Thauptf::setText(const QString& text)
{
    Statusl->setText(text);
}
void Thauptf::repaintNow()
{
    Statusl->repaint();
}

} // namespace teilomat
