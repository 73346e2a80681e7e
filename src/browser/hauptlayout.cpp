// The main window's layout: its looks, its two panels and the controls in
// them, with their names, captions, hints, places, fonts and tab order.
#include "hauptu.h"

#include "browser/filelistwidgets.h"
#include "browser/statuslabel.h"
#include "gui/classicstyle.h"
#include "gui/directorytree.h"
#include "gui/drivebox.h"
#include "gui/fonts.h"
#include "gui/radiogroup.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

namespace teilomat {

namespace {

const char* const SansSerif = "MS Sans Serif";
const char* const Monospace = "Courier New";
constexpr int FileListLineHeight = 14;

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

void Thauptf::createLayout()
{
    setObjectName(QStringLiteral("hauptf"));
    setWindowTitle(QStringLiteral("Norwel Teilomat (Version 1.2)"));
    // Files and folders may be dropped anywhere on it (openPaths).
    setAcceptDrops(true);
    setFont(fontWithPixelHeight(QLatin1String(SansSerif), 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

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
    // A drop on an edit field goes to the window, which opens dropped files:
    // the field would take their paths as text, offered to be moved.
    rne->setAcceptDrops(false);

    GroupBox1 = place<QGroupBox>(Panel2, "GroupBox1", 4, 180, 185, 93);
    GroupBox1->setTitle(QStringLiteral("Optionen"));
    createOptionsGroup();

    // Its looks are the status line's own; FormCreate clears the caption.
    Statusl = placeCaptioned<StatusLabel>(Panel2, "Statusl", QStringLiteral("Statusl"), 4, 280, 429, 21);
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
    blocksizee->setAcceptDrops(false); // as rne
}

void Thauptf::setTabOrder()
{
    const QWidget* const chain[] = {dcb,     dirlb,     securchb, killquellchb, diskrb, fbrb, blocksizee,
                                    dallerb, dsplittrb, dmergerb, filelb,       rne,    rnb,  Button1,
                                    udb,     killb,     Splittb,  mergeb,       infob,  endeb};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(chain[i - 1]), const_cast<QWidget*>(chain[i]));
}

void Thauptf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bottom panel keeps its height over the full width; the upper one
    // takes the rest.
    Panel1->setGeometry(0, height() - BottomPanelHeight, width(), BottomPanelHeight);
    Panel2->setGeometry(0, 0, width(), height() - BottomPanelHeight);
}

} // namespace teilomat
