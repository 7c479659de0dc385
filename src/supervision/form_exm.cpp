/*
 * Shows the inputs of the central and of its EXM modules, by state, tamper or alarm, as read by an
 * InputDisplay poll on the monitoring session. buildForm sizes one panel from the label font so
 * the widest name a central can send fits, then creates sixteen hidden panels of labelled dots and
 * wires the top buttons to the display. The display's changed signal leads to ShowDisplay, and the
 * session's inputChanged signal reaches the display through requestRefresh. ShowDisplay places the
 * listed module panels, resizes the form and redraws every input. formClose stops the display.
 */
#include "supervision/form_exm.h"

#include "platform/dbase/windows1252.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_placement.h"
#include "platform/ui/program_fonts.h"
#include "supervision/display_widgets.h"
#include "supervision/form_monitoring.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

TForm_EXM *Form_EXM = nullptr;

namespace {

// The panels of the central and of the modules, four to a row under the
// top panel, each with its title and eight rows of a dot and a label.
constexpr int PanelsPerRow = 4;
constexpr int PanelGap = 7;
constexpr int FirstPanelLeft = 8;
constexpr int FirstPanelTop = 40;
// Empty, below the last row of panels.
constexpr int BottomMargin = 34;
constexpr int LabelLeft = 22;
constexpr int LabelTop = 22;
constexpr int DotLeft = 8;
// The label and row of the first panels (105 x 153), drawn for a smaller
// face than today's; the labels' face makes them larger, never smaller.
constexpr int NarrowestLabel = 79;
constexpr int LowestRow = 16;
constexpr double LabelPoints = 8;

// The widest name a central can send: as many of the widest character it
// can send as a name holds.
int WidestName(const QFont &font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const QString character = dbase::fromWindows1252(QByteArray(1, char(byte)));
        // Decoded characters that are not printable take no part in the width.
        if (character.at(0).isPrint())
            widest = std::max(widest, metrics.horizontalAdvance(character));
    }
    return int(std::ceil(InputDisplay::LabelLength * widest));
}

QToolButton *SpeedButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *button = ui::Named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

} // namespace

TForm_EXM::TForm_EXM(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays)
    : ui::ModalForm(owner)
    , m_display(SessionChannel(monitoring.session()), delays)
{
    setObjectName(QStringLiteral("Form_EXM"));
    setWindowTitle(QStringLiteral("Affichage des entrées."));
    buildForm();
    AttachToSession(m_display, monitoring.session());
    connect(&monitoring.session(), &MonitoringSession::inputChanged, &m_display, &InputDisplay::requestRefresh);
    connect(&m_display, &MonitoringPoll::changed, this, &TForm_EXM::ShowDisplay);
    m_display.start();
    // Draws once straight away, so the form has content before the first changed signal.
    ShowDisplay();
}

void TForm_EXM::buildForm()
{
    // Every name the central sends shows whole on its label: the panels take
    // their size from the labels' face.
    const QFont labelFont = ui::SansFont(LabelPoints);
    // For example, a label width of 100 gives a panel 22 + 100 + 4 = 126 wide, a slot of 133 and a
    // form 8 + 4 * 133 + 1 = 541 wide.
    const int labelWidth = std::max(NarrowestLabel, WidestName(labelFont));
    // The pitch is the font height plus 1, never under 16: a height of 14 gives 16, a height of 17
    // gives 18.
    const int rowPitch = std::max(LowestRow, QFontMetrics(labelFont).height() + 1);
    const QSize panelSize(LabelLeft + labelWidth + 4, LabelTop + InputDisplay::InputsPerPanel * rowPitch + 3);
    // m_panelSlot has to be set before formHeight is called at the end of this method, and
    // ShowDisplay relies on it as well.
    m_panelSlot = panelSize + QSize(PanelGap, PanelGap);
    m_formWidth = FirstPanelLeft + PanelsPerRow * m_panelSlot.width() + 1;

    auto *choice = ui::Named(new QWidget(this), QStringLiteral("Panel_Choix"));
    choice->setGeometry(0, 0, m_formWidth, 34);
    ExitBtn = SpeedButton(choice, QStringLiteral("ExitBtn"), QStringLiteral("Quitter"),
                          QStringLiteral("Abandon affichage des entrées."));
    SpeedButton_Rafraichir = SpeedButton(choice, QStringLiteral("SpeedButton_Rafraichir"), QStringLiteral("Rafraîchir"),
                                         QStringLiteral("Réactualiser les entrées."));
    RadioButton_Etat = ui::Named(new QRadioButton(QStringLiteral("Etats"), choice), QStringLiteral("RadioButton_Etat"));
    RadioButton_Tamper = ui::Named(new QRadioButton(QStringLiteral("Autoprotections"), choice),
                                   QStringLiteral("RadioButton_Tamper"));
    RadioButton_Alarme = ui::Named(new QRadioButton(QStringLiteral("Alarmes"), choice),
                                   QStringLiteral("RadioButton_Alarme"));
    RadioButton_Etat->setChecked(true);
    auto *row = new QHBoxLayout(choice);
    row->setContentsMargins(4, 4, 4, 4);
    for (QWidget *w : std::initializer_list<QWidget *>{ExitBtn, SpeedButton_Rafraichir, RadioButton_Etat,
                                                       RadioButton_Tamper, RadioButton_Alarme})
        row->addWidget(w);
    row->addStretch();

    Label_Progress = PlainLabel(QStringLiteral("Label_Progress"), this);
    Label_Progress->setStyleSheet(QStringLiteral("color: white; background: blue; padding: 1px 4px"));
    Label_NoAnswer = PlainLabel(QStringLiteral("Label_NoAnswer"), this);
    Label_NoAnswer->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));

    for (int module = 0; module <= 15; ++module) {
        const QString name = module == 0 ? QStringLiteral("Panel_CENT") : QStringLiteral("Panel_EXM%1").arg(module);
        const QString title = module == 0 ? QStringLiteral("CENTRALE")
                                          : QStringLiteral("EXM %1").arg(module, 2, 10, QLatin1Char('0'));
        auto *panel = new ModulePanel(name, title, this);
        panel->setGeometry(QRect(QPoint(FirstPanelLeft, FirstPanelTop), panelSize));
        panel->hide();
        (module == 0 ? Panel_CENT : Panel_EXM[size_t(module)]) = panel;
        for (int j = 0; j < InputDisplay::InputsPerPanel; ++j) {
            // Inputs are numbered across panels; with eight per panel, module 2's first row is i =
            // 16, named Label_E17.
            const int i = module * InputDisplay::InputsPerPanel + j;
            const int top = LabelTop + rowPitch * j;
            QLabel *label = PlainLabel(QStringLiteral("Label_E%1").arg(i + 1), panel);
            label->setFont(labelFont);
            label->setGeometry(LabelLeft, top, labelWidth, rowPitch - 1);
            auto *dot = ui::Named(new StateDot(panel), QStringLiteral("Shape_E%1").arg(i + 1));
            // The dot is centred vertically in its row's label height.
            dot->move(DotLeft, top + (rowPitch - 1 - dot->height()) / 2);
            Label_E[size_t(i)] = label;
            Shape_E[size_t(i)] = dot;
        }
    }
    // At first only the central's panel shows, and the form's height is sized for one panel.
    Panel_CENT->show();
    setFixedSize(m_formWidth, formHeight(1));

    connect(ExitBtn, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(SpeedButton_Rafraichir, &QToolButton::clicked, this,
            [this] { ui::RunCommand([this] { m_display.SpeedButton_RafraichirClick(); }); });
    // Each radio button switches the display's view through ui::RunCommand.
    const auto view = [this](QRadioButton *button, InputDisplay::View v) {
        connect(button, &QRadioButton::clicked, this, [this, v] { ui::RunCommand([this, v] { m_display.setView(v); }); });
    };
    view(RadioButton_Etat, InputDisplay::View::States);
    view(RadioButton_Tamper, InputDisplay::View::Tamper);
    view(RadioButton_Alarme, InputDisplay::View::Alarms);
}

// Draws what the display holds: the caption, the panels of the modules
// present, every input's label and dot.
void TForm_EXM::ShowDisplay()
{
    // The title changes only once the display has an ident text.
    if (!m_display.identText().isEmpty())
        setWindowTitle(QStringLiteral("Affichage des entrées, ") + m_display.identText());
    const QList<int> &panels = m_display.PanelList();
    // The loop starts at n = 1, so the list's first entry is neither moved nor shown here; only
    // Panel_CENT was shown beforehand, on the first slot. For example, entry n = 5 goes to column
    // 1, row 1.
    for (qsizetype n = 1; n < panels.size(); ++n) {
        QWidget *panel = panelOf(panels[n]);
        panel->move(FirstPanelLeft + m_panelSlot.width() * int(n % PanelsPerRow),
                    FirstPanelTop + m_panelSlot.height() * int(n / PanelsPerRow));
        panel->show();
    }
    // An empty list still counts as one panel.
    const int height = HeightOnScreen(this, formHeight(int(std::max<qsizetype>(panels.size(), 1))), BottomMargin);
    if (height != this->height()) {
        setFixedSize(m_formWidth, height);
        ui::CentreWindow(this);
    }
    for (int i = 0; i < InputDisplay::Inputs; ++i) {
        const InputDisplay::Input &input = m_display.input(i);
        Label_E[size_t(i)]->setText(m_display.caption(i));
        SetPlainHint(Label_E[size_t(i)], input.hint);
        Shape_E[size_t(i)]->setColour(InputDisplay::StateColour(input.stateClass));
        SetPlainHint(Shape_E[size_t(i)], InputDisplay::StateName(input.stateClass));
    }
    Label_Progress->setText(m_display.progressText());
    Label_Progress->adjustSize();
    // After adjustSize, the label is kept 8 pixels in from the form's right edge.
    Label_Progress->move(m_formWidth - Label_Progress->width() - 8, 8);
    Label_Progress->setVisible(!m_display.progressText().isEmpty());
    Label_NoAnswer->setText(m_display.linkText());
    Label_NoAnswer->adjustSize();
    // The no-answer text always sits at (120, 100), over the panels.
    Label_NoAnswer->move(120, 40 + 60);
    Label_NoAnswer->setVisible(!Label_NoAnswer->text().isEmpty());
}

int TForm_EXM::formHeight(int panels) const
{
    // For example, six panels give (5 / 4) + 1 = 2 rows, so with a slot height of 170 the height
    // is 40 + 340 + 34 = 414.
    const int rows = (panels - 1) / PanelsPerRow + 1;
    return FirstPanelTop + rows * m_panelSlot.height() + BottomMargin;
}

void TForm_EXM::formClose()
{
    m_display.stop();
}
