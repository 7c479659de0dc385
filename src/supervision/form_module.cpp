/*
 * Builds the module-state form and redraws it from its ModuleDisplay. The constructor creates one
 * hidden panel for each bus position, with a label and a StateDot for each row that position has.
 * It then attaches the display to the monitoring session and starts it, so the first changed
 * signal finds every widget in place. ShowDisplay places only the positions the display lists,
 * eight to a row, and grows the form by one panel row per eight panels. It recolours each dot
 * whose state has a valid colour. formClose stops the display.
 */
#include "supervision/form_module.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_placement.h"
#include "supervision/display_widgets.h"
#include "supervision/form_monitoring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// Set by the monitoring form while this form is shown, and reset to null once it has been deleted.
TForm_Module *Form_Module = nullptr;

namespace {

// Wide enough for eight panel columns: 8 + 7 × 80 + 73 = 641.
constexpr int FormWidth = 649;
constexpr int PanelWidth = 73;
// A panel row steps 112 pixels: this height plus an 8-pixel gap.
constexpr int PanelHeight = 104;

// The designer name of a bus position's panel, and the part of its shapes' names.
QString PanelName(int position)
{
    // Positions 0-7 give "Clav0".."Clav7" and 8 gives "Cent". Positions 9-23 give the EXM number
    // as two digits, so 17 gives "EXM09". Positions 24-31 give "Prox0".."Prox7", 32 gives "Imp",
    // 33 gives "GSM", and anything higher gives "Trans".
    if (position < 8)
        return QStringLiteral("Clav%1").arg(position);
    if (position == 8)
        return QStringLiteral("Cent");
    if (position <= 23)
        return QStringLiteral("EXM%1").arg(position - 8, 2, 10, QLatin1Char('0'));
    if (position <= 31)
        return QStringLiteral("Prox%1").arg(position - 24);
    return position == 32 ? QStringLiteral("Imp") : position == 33 ? QStringLiteral("GSM") : QStringLiteral("Trans");
}

// The row label loses its dots and its "é" becomes "e", so that it can go into an object name
// after the panel name.
QString ShapeName(int position, ModuleDisplay::Row row)
{
    QString label = ModuleDisplay::RowLabel(position, row);
    label.remove(QLatin1Char('.'));
    label.replace(QStringLiteral("é"), QStringLiteral("e"));
    return QStringLiteral("Shape_") + PanelName(position) + '_' + label;
}

} // namespace

// The display is built on the session's channel before any widget exists; it only starts polling
// once buildForm has filled m_shapes.
TForm_Module::TForm_Module(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays)
    : ui::ModalForm(owner)
    , m_display(SessionChannel(monitoring.session()), delays)
{
    setObjectName(QStringLiteral("Form_Module"));
    setWindowTitle(QStringLiteral("Affichage états modules,"));
    buildForm();
    // The display is attached to the session before start(). The first ShowDisplay sets the
    // no-answer label before any reply comes.
    AttachToSession(m_display, monitoring.session());
    connect(&m_display, &MonitoringPoll::changed, this, &TForm_Module::ShowDisplay);
    m_display.start();
    ShowDisplay();
}

void TForm_Module::buildForm()
{
    // A 34-pixel command strip across the top; the panels start below it at y = 40.
    auto *choice = ui::Named(new QWidget(this), QStringLiteral("Panel_Choix"));
    choice->setGeometry(0, 0, FormWidth, 34);
    ExitBtn = ui::Named(new QToolButton(choice), QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("Quitter"));
    ExitBtn->setToolTip(QStringLiteral("Abandon affichage des modules."));
    SpeedButton_Rafraichir = ui::Named(new QToolButton(choice), QStringLiteral("SpeedButton_Rafraichir"));
    SpeedButton_Rafraichir->setText(QStringLiteral("Rafraîchir"));
    SpeedButton_Rafraichir->setToolTip(QStringLiteral("Réactualiser les modules."));
    auto *row = new QHBoxLayout(choice);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(ExitBtn);
    row->addWidget(SpeedButton_Rafraichir);
    row->addStretch();
    Label_NoAnswer = PlainLabel(QStringLiteral("Label_NoAnswer"), choice);
    Label_NoAnswer->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    row->addWidget(Label_NoAnswer);

    // Every panel is first stacked at the same place and hidden; ShowDisplay moves and shows those
    // the display lists.
    for (int position = 0; position < ModuleDisplay::BusPositionCount; ++position) {
        auto *panel = new ModulePanel(QStringLiteral("Panel_") + PanelName(position),
                                      ModuleDisplay::PanelTitle(position), this);
        panel->setGeometry(8, 40, PanelWidth, PanelHeight);
        // "Proximité 0" and "Transmetteur" fit the narrow panel in a smaller type.
        auto *title = panel->findChild<QLabel *>(QStringLiteral("Title"));
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 7pt"));
        title->move(4, 4);
        panel->hide();
        m_panels[size_t(position)] = panel;
        // Counts only the rows the position has, so its labels stack with no gaps. m_shapes stays
        // indexed by row kind, and it is null for rows the position lacks.
        int line = 0;
        for (int r = 0; r < ModuleDisplay::Rows; ++r) {
            const auto rowKind = ModuleDisplay::Row(r);
            if (!ModuleDisplay::HasRow(position, rowKind))
                continue;
            QLabel *label = PlainLabel(QString(), panel);
            label->setText(ModuleDisplay::RowLabel(position, rowKind));
            label->setToolTip(ModuleDisplay::RowHint(position, rowKind));
            // Each present row sits 16 pixels below the last: the third present row is at y = 54,
            // and its dot is at y = 57.
            label->setGeometry(22, 22 + 16 * line, PanelWidth - 26, 15);
            auto *dot = ui::Named(new StateDot(panel), ShapeName(position, rowKind));
            dot->move(8, 25 + 16 * line);
            m_shapes[size_t(position)][size_t(r)] = dot;
            ++line;
        }
    }
    // Height for a single row of panels; ShowDisplay grows it when more are listed.
    setFixedSize(FormWidth, 186);

    // Quitter closes the form as rejected. Rafraîchir asks the display for a refresh through
    // ui::RunCommand.
    connect(ExitBtn, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(SpeedButton_Rafraichir, &QToolButton::clicked, this,
            [this] { ui::RunCommand([this] { m_display.SpeedButton_RafraichirClick(); }); });
}

// Draws what the display holds: the caption, the panels of the modules on
// the bus, eight to a row, and every dot a reply has coloured.
void TForm_Module::ShowDisplay()
{
    // The caption gains the central's identification only once the display has one; until then the
    // constructor's title stays.
    if (!m_display.identText().isEmpty())
        setWindowTitle(QStringLiteral("Affichage états des modules, ") + m_display.identText());
    const QList<int> &panels = m_display.PanelList();
    for (qsizetype i = 0; i < panels.size(); ++i) {
        QWidget *panel = m_panels[size_t(panels[i])];
        // The i-th listed panel goes to column i % 8 and row i / 8. For example, i = 9 is placed
        // at (88, 152).
        panel->move(8 + 80 * int(i % 8), 40 + 112 * int(i / 8));
        panel->show();
    }
    // Zero to eight listed panels give 186. Nine to sixteen give 298, and seventeen give 410.
    const int height = (int(std::max<qsizetype>(panels.size(), 1)) - 1) / 8 * 112 + 186;
    // The form is resized and recentred only when the height changes, so repeated changed signals
    // do not move the window.
    if (height != this->height()) {
        setFixedSize(FormWidth, height);
        ui::CentreWindow(this);
    }
    for (int position = 0; position < ModuleDisplay::BusPositionCount; ++position)
        for (int r = 0; r < ModuleDisplay::Rows; ++r)
            if (StateDot *dot = m_shapes[size_t(position)][size_t(r)]) {
                const ModuleDisplay::Dot &state = m_display.dot(position, ModuleDisplay::Row(r));
                // An invalid colour means no state is known for that row, so the dot keeps its
                // last colour and hint.
                if (state.colour.isValid()) {
                    dot->setColour(state.colour);
                    SetPlainHint(dot, state.hint);
                }
            }
    // An empty link text hides the label, so it only shows while the central is silent or the
    // connection is lost.
    Label_NoAnswer->setText(m_display.linkText());
    Label_NoAnswer->setVisible(!Label_NoAnswer->text().isEmpty());
}

void TForm_Module::formClose()
{
    // Stops the display's polling before the monitoring form deletes this form.
    m_display.stop();
}
