/*
 * Modal form for arming and disarming a central's sectors one at a time, drawn from the state kept
 * by m_display. The constructor builds every row hidden, wires the display's changed signal to
 * ShowSectors, which shows the row of each reported sector, and then starts the display. A click
 * on a row's box asks the display which command fits that sector and the chosen kind of arming,
 * asks for confirmation and queues the command with the display. Closing takes two steps: done
 * only stops the display, and the display's stopped signal closes the dialog through the base
 * class.
 */
#include "supervision/form_cde_secteur.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "supervision/display_widgets.h"
#include "supervision/form_monitoring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>

// Starts null; nothing in this file assigns it.
TForm_Cde_Secteur *Form_Cde_Secteur = nullptr;

namespace {

constexpr int FormWidth = 409;
constexpr int FormHeight = 361;
// Height of the top strip; the white panel starts two pixels below it.
constexpr int ChoiceHeight = 56;
// Vertical distance between sector rows. A row's name, icons and box sit on its first line, and
// its command text 15 pixels lower.
constexpr int RowStep = 32;
// Left edges of the box columns: a disarmed sector's box goes under Marche, any other under Arrêt.
constexpr int ColumnMarche = 320;
constexpr int ColumnArret = 360;

// `ImageList_Etat`: 0 disarmed, 1 armed partial or with exclusion, 2 armed
// total, 3 open points, 4 alarm.
QPixmap StateIcon(int icon)
{
    // Indexed by icon, so icon must be 0 to 4; no other value has a colour.
    static const QColor colours[] = {QColor(0x00, 0xA0, 0x00), QColor(0xFF, 0x8C, 0x00), QColor(0xD0, 0x00, 0x00),
                                     QColor(0xF0, 0xD0, 0x00), QColor(0xFF, 0x00, 0x00)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colours[icon]);
    // Only the alarm icon is a triangle with an exclamation mark; the others are discs of their
    // colour.
    if (icon == 4) {
        painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)}));
        painter.drawText(QRectF(0, 3, 16, 13), Qt::AlignCenter, QStringLiteral("!"));
    } else {
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }
    return pixmap;
}

QLabel *Icon(const QString &name, QWidget *parent, int left, int top)
{
    QLabel *label = PlainLabel(name, parent);
    label->setGeometry(left, top, 16, 16);
    return label;
}

} // namespace

TForm_Cde_Secteur::TForm_Cde_Secteur(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays)
    : ui::ModalForm(owner)
    , m_display(SessionChannel(monitoring.session()), delays)
{
    setObjectName(QStringLiteral("Form_Cde_Secteur"));
    setWindowTitle(QStringLiteral("Commandes des secteurs."));
    // No close box: the form closes through ExitBtn.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    AttachToSession(m_display, monitoring.session());
    connect(&m_display, &MonitoringPoll::changed, this, &TForm_Cde_Secteur::ShowSectors);
    connect(&m_display, &MonitoringPoll::commandsNotSent, this, &ReportCommandsNotSent);
    // Calls the base done rather than this class's override, which would only stop the display
    // again. This is where the dialog actually closes, once the display has stopped.
    connect(&m_display, &MonitoringPoll::stopped, this, [this] { ui::ModalForm::done(QDialog::Rejected); });
    // Started after the widgets are built and the signals connected, so no change it reports is
    // missed.
    m_display.start();
}

void TForm_Cde_Secteur::buildForm()
{
    auto *choice = ui::Named(new QWidget(this), QStringLiteral("Panel_Choix"));
    choice->setGeometry(0, 0, FormWidth, ChoiceHeight);
    ExitBtn = ui::Named(new QToolButton(choice), QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("Quitter"));
    ExitBtn->setToolTip(QStringLiteral("Abandon commandes des secteurs."));
    SpeedButton_Rafraichir = ui::Named(new QToolButton(choice), QStringLiteral("SpeedButton_Rafraichir"));
    SpeedButton_Rafraichir->setText(QStringLiteral("Rafraîchir"));
    SpeedButton_Rafraichir->setToolTip(QStringLiteral("Réactualiser les modules."));
    RadioButton_M_Totale = ui::Named(new QRadioButton(QStringLiteral("Marche totale"), choice),
                                     QStringLiteral("RadioButton_M_Totale"));
    RadioButton_M_Partielle = ui::Named(new QRadioButton(QStringLiteral("Marche partielle"), choice),
                                        QStringLiteral("RadioButton_M_Partielle"));
    RadioButton_M_Exclus = ui::Named(new QRadioButton(QStringLiteral("Marche avec exclusion"), choice),
                                     QStringLiteral("RadioButton_M_Exclus"));
    // Total is checked at first, so arming() has a checked button from the start.
    RadioButton_M_Totale->setChecked(true);
    // The buttons, and beside them the central's silence, where it hides no
    // row of the eight; then the kinds of arming on a line of their own.
    Label_CmdInd_Etat_Secteur = PlainLabel(QStringLiteral("Label_CmdInd_Etat_Secteur"), choice);
    Label_CmdInd_Etat_Secteur->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ExitBtn);
    buttons->addWidget(SpeedButton_Rafraichir);
    buttons->addStretch();
    buttons->addWidget(Label_CmdInd_Etat_Secteur);
    auto *arming = new QHBoxLayout;
    for (QWidget *w : {RadioButton_M_Totale, RadioButton_M_Partielle, RadioButton_M_Exclus})
        arming->addWidget(w);
    arming->addStretch();
    auto *lines = new QVBoxLayout(choice);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(2);
    lines->addLayout(buttons);
    lines->addLayout(arming);

    auto *panel = ui::Named(new QWidget(this), QStringLiteral("Panel1"));
    // The panel is 401 x 299 from y 58. That holds an eighth row: its top is 36 + 32 x 7 = 260,
    // and its command line ends at 260 + 15 + 14 = 289.
    panel->setGeometry(4, ChoiceHeight + 2, FormWidth - 8, FormHeight - ChoiceHeight - 6);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QWidget#Panel1 { background: white; }"));
    const auto title = [panel](const QString &text, const QString &style) {
        auto *label = new QLabel(text, panel);
        label->setStyleSheet(style);
        label->adjustSize();
        return label;
    };
    const QString bold = QStringLiteral("font-weight: bold");
    title(QStringLiteral("Secteur"), bold)->move(8, 2);
    title(QStringLiteral("Libellé"), bold)->move(70, 2);
    title(QStringLiteral("Etat"), bold)->move(220, 2);
    // "Action" over both columns of boxes, "Marche" and "Arrêt" each over its own.
    const auto centre = [](QLabel *label, int x, int top) { label->move(x - label->width() / 2, top); };
    // Action is centred at 349, just past the midpoint of the two columns at 320 and 360; Marche
    // and Arrêt are centred at 327 and 367.
    centre(title(QStringLiteral("Action"), bold), (ColumnMarche + ColumnArret) / 2 + 9, 2);
    const QString small = QStringLiteral("font-size: 7pt");
    centre(title(QStringLiteral("Marche"), small), ColumnMarche + 7, 18);
    centre(title(QStringLiteral("Arrêt"), small), ColumnArret + 7, 18);

    for (int k = 1; k <= SectorDisplay::Sectors; ++k) {
        SectorRow &row = rows[size_t(k - 1)];
        // Row 1 sits at 36 and each later row 32 lower, e.g. row 3 at 100.
        const int top = 36 + RowStep * (k - 1);
        row.Label_CmdInd_Num = PlainLabel(QStringLiteral("Label_CmdInd_Num%1").arg(k), panel);
        row.Label_CmdInd_Num->setText(QString::number(k));
        row.Label_CmdInd_Num->setGeometry(20, top, 20, 16);
        row.Label_CmdIndS = PlainLabel(QStringLiteral("Label_CmdIndS%1").arg(k), panel);
        row.Label_CmdIndS->setToolTip(QStringLiteral("Nom du secteur"));
        row.Label_CmdIndS->setGeometry(70, top, 140, 16);
        row.Image_EtatCent = Icon(QStringLiteral("Image_CmdIndS%1_EtatCent").arg(k), panel, 220, top);
        row.Image_Alarme = Icon(QStringLiteral("Image_CmdIndS%1_Alarme").arg(k), panel, 240, top);
        row.Image_PtOuvert = Icon(QStringLiteral("Image_CmdIndS%1_PtOuvert").arg(k), panel, 260, top);
        row.Image_PtOuvert->setToolTip(QStringLiteral("Point(s) ouvert(s)."));
        row.Image_PtOuvert->setPixmap(StateIcon(3));
        row.CheckBox_MES = ui::Named(new QCheckBox(panel), QStringLiteral("CheckBox_CmdIndS%1_MES").arg(k));
        row.CheckBox_MES->setToolTip(QStringLiteral("Cocher la case et valider avec le bouton "));
        row.CheckBox_MES->setGeometry(ColumnMarche, top, 18, 16);
        row.Label_Commande = PlainLabel(QStringLiteral("Label_CmdInd_Cde%1").arg(k), panel);
        // Holds the command on its way, under the sector's name; it is hidden unless one is.
        row.Label_Commande->setGeometry(70, top + 15, 240, 14);
        row.Label_Commande->setStyleSheet(QStringLiteral("color: #A05000; font-size: 8pt"));
        row.Bevel_CmdInd = nullptr;
        // Separators go only between rows, so the last row has none; its pointer stays null, and
        // every use tests it.
        if (k < SectorDisplay::Sectors) {
            row.Bevel_CmdInd = ui::Named(new QFrame(panel), QStringLiteral("Bevel_CmdInd_%1").arg(k));
            row.Bevel_CmdInd->setFrameShape(QFrame::HLine);
            row.Bevel_CmdInd->setFrameShadow(QFrame::Sunken);
            row.Bevel_CmdInd->setGeometry(4, top + RowStep - 4, FormWidth - 16, 2);
        }
        // Every row starts hidden. ShowSectorRow shows a row only once the central has reported
        // its sector.
        for (QWidget *w : std::initializer_list<QWidget *>{row.Label_CmdInd_Num, row.Label_CmdIndS, row.Image_EtatCent,
                                                           row.Image_Alarme, row.Image_PtOuvert, row.CheckBox_MES,
                                                           row.Label_Commande})
            w->hide();
        if (row.Bevel_CmdInd)
            row.Bevel_CmdInd->hide();
        // Every row's box runs the same handler, which finds the ticked box by scanning, so the
        // lambda need not carry its row.
        connect(row.CheckBox_MES, &QCheckBox::clicked, this,
                [this] { ui::RunCommand([this] { CheckBox_CmdIndS1_MESClick(); }); });
    }
    setFixedSize(FormWidth, FormHeight);

    connect(ExitBtn, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(SpeedButton_Rafraichir, &QToolButton::clicked, this,
            [this] { ui::RunCommand([this] { m_display.SpeedButton_RafraichirClick(); }); });
}

SectorDisplay::Arming TForm_Cde_Secteur::arming() const
{
    if (RadioButton_M_Totale->isChecked())
        return SectorDisplay::Arming::Total;
    // Exclusion is the fallback when neither of the other two buttons is checked.
    return RadioButton_M_Partielle->isChecked() ? SectorDisplay::Arming::Partial : SectorDisplay::Arming::Exclusion;
}

void TForm_Cde_Secteur::CheckBox_CmdIndS1_MESClick()
{
    int index = -1;
    // Stops at the first ticked box. Since every click ends with all boxes cleared, that is the
    // box just clicked.
    for (int s = 0; s < SectorDisplay::Sectors && index < 0; ++s)
        if (rows[size_t(s)].CheckBox_MES->isChecked())
            index = s;
    // The boxes are cleared before anything else, so each acts as a one-shot button and leaves no
    // tick whether the command is refused, declined or queued.
    for (SectorRow &row : rows)
        row.CheckBox_MES->setChecked(false);
    if (index < 0)
        return;
    const int command = m_display.ChooseSectorCommand(index, arming());
    // No command fits this sector with this kind of arming; the box is already cleared, so the
    // click has no further effect.
    if (command == SectorDisplay::NoCommand)
        return;
    // The command is queued only on confirmation. The sector is shown counted from 1, so index 0
    // reads "Secteur 1".
    if (ui::QuestionBox(QStringLiteral("Confirmation commande"),
                        SectorDisplay::CommandText(command) + '\n' + QStringLiteral("Secteur %1").arg(index + 1)))
        m_display.queueCommand(index, command);
}

// Draws the rows of the sectors the central has reported; the others stay
// hidden. The wait label carries what the display says of its link.
void TForm_Cde_Secteur::ShowSectors()
{
    const QString link = m_display.linkText();
    Label_CmdInd_Etat_Secteur->setText(link);
    // The label also stays up, even with no text, while no sector has been reported yet.
    Label_CmdInd_Etat_Secteur->setVisible(!link.isEmpty() || !m_display.anyReported());
    // Exit is disabled while the display is closing, so a second close is not started; refresh
    // also needs a live session.
    ExitBtn->setEnabled(!m_display.closing());
    SpeedButton_Rafraichir->setEnabled(!m_display.closing() && !m_display.sessionLost());
    // Only reported sectors are redrawn; a row once shown is not hidden here.
    for (int s = 0; s < SectorDisplay::Sectors; ++s)
        if (m_display.sector(s).reported)
            ShowSectorRow(s);
}

void TForm_Cde_Secteur::ShowSectorRow(int index)
{
    const SectorDisplay::Sector &sector = m_display.sector(index);
    SectorRow &row = rows[size_t(index)];
    // Hidden first so an alarm that has ended leaves no icon; it is shown again below only while
    // the sector carries alarm text.
    row.Image_Alarme->hide();
    row.Label_CmdInd_Num->show();
    if (row.Bevel_CmdInd)
        row.Bevel_CmdInd->show();
    row.Label_CmdIndS->setText(m_display.sectorName(index));
    row.Label_CmdIndS->show();

    // A state out of 1-4 has no icon; its box offers the disarming, under "Arrêt".
    static const int icons[] = {-1, 0, 2, 1, 1};
    const bool known = sector.state >= SectorDisplay::Disarmed && sector.state <= SectorDisplay::ArmedExclusion;
    row.Image_EtatCent->setPixmap(known ? StateIcon(icons[sector.state]) : QPixmap());
    row.Image_EtatCent->setToolTip(SectorDisplay::StateHint(sector.state));
    row.Image_EtatCent->show();
    // Open points are shown only for a disarmed sector.
    row.Image_PtOuvert->setVisible(sector.state == SectorDisplay::Disarmed && sector.pointsOpen);
    row.CheckBox_MES->move(sector.state == SectorDisplay::Disarmed ? ColumnMarche : ColumnArret, row.CheckBox_MES->y());
    // The box shows only when the display offers a command for this sector under the currently
    // chosen kind of arming.
    row.CheckBox_MES->setVisible(m_display.ChooseSectorCommand(index, arming()) != SectorDisplay::NoCommand);
    if (!sector.alarm.isEmpty()) {
        row.Image_Alarme->setPixmap(StateIcon(4));
        SetPlainHint(row.Image_Alarme, QStringLiteral("Alarme ") + sector.alarm);
        row.Image_Alarme->show();
    }

    // Any stage but None means a command is on its way; its text is then shown, otherwise the
    // label is cleared and hidden.
    const bool onItsWay = sector.stage != SectorDisplay::CommandStage::None;
    row.Label_Commande->setText(
        onItsWay ? SectorDisplay::CommandText(sector.command) + QStringLiteral(" : commande en cours") : QString());
    row.Label_Commande->setVisible(onItsWay);
}

// Every way of closing comes here: the form stays until the commands still
// waiting have gone, then closes.
void TForm_Cde_Secteur::done(int)
{
    // Does not close the form: the dialog closes when the display emits stopped, as wired in the
    // constructor. Until then the form stays open, with Exit disabled.
    m_display.stop();
}
