/*
 * Builds the output test form and keeps it in step with an OutputDisplay poll running on the
 * monitoring session. The constructor builds sixteen hidden module panels, each with a label and a
 * dot per output, then routes the display's changed signal to ShowOutputs. ShowOutputs places and
 * shows the panels the display lists, colours each dot from the output's last asked state and
 * shows the link text. A press on a dot goes through Shape_SMouseDown, which asks for a
 * confirmation before queueing the toggled command. Closing only asks the display to stop, and its
 * stopped signal then closes the dialog.
 */
#include "supervision/form_cde_sorties.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_placement.h"
#include "supervision/display_widgets.h"
#include "supervision/form_monitoring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TForm_Cde_Sorties *Form_Cde_Sorties = nullptr;

namespace {

constexpr int FormWidth = 457;
constexpr int PanelWidth = 105;
constexpr int PanelHeight = 153;

const QColor Off(0xFF, 0xFF, 0xFF);
const QColor On(0xFF, 0x00, 0x00);

} // namespace

TForm_Cde_Sorties::TForm_Cde_Sorties(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays)
    : ui::ModalForm(owner)
    , m_display(SessionChannel(monitoring.session()), delays)
{
    setObjectName(QStringLiteral("Form_Cde_Sorties"));
    setWindowTitle(QStringLiteral("Tests des sorties"));
    // No close box: the form closes through ExitBtn.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    AttachToSession(m_display, monitoring.session());
    connect(&m_display, &MonitoringPoll::changed, this, &TForm_Cde_Sorties::ShowOutputs);
    connect(&m_display, &MonitoringPoll::commandsNotSent, this, &ReportCommandsNotSent);
    // The base class's done is called by name because this class's own done only stops the
    // display; calling it here would ask for a stop again instead of closing.
    connect(&m_display, &MonitoringPoll::stopped, this, [this] { ui::ModalForm::done(QDialog::Rejected); });
    // Started only once every connection is made, so any signal the display emits from here on
    // already reaches the form.
    m_display.start();
}

void TForm_Cde_Sorties::buildForm()
{
    auto *choice = ui::Named(new QWidget(this), QStringLiteral("Panel_Choix"));
    choice->setGeometry(0, 0, FormWidth, 34);
    ExitBtn = ui::Named(new QToolButton(choice), QStringLiteral("ExitBtn"));
    ExitBtn->setText(QStringLiteral("Quitter"));
    ExitBtn->setToolTip(QStringLiteral("Abandon test des sorties."));
    Label_NoAnswer = PlainLabel(QStringLiteral("Label_NoAnswer"), choice);
    Label_NoAnswer->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Label_NoAnswer->hide();
    auto *row = new QHBoxLayout(choice);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(ExitBtn);
    row->addStretch();
    row->addWidget(Label_NoAnswer);

    // Module 0 is the central's panel and 1-15 the EXM panels. All sixteen are built now, hidden
    // and stacked on the first slot; LayoutOutputPanels later moves and shows the ones the display
    // lists.
    for (int module = 0; module <= 15; ++module) {
        const QString name = module == 0 ? QStringLiteral("Panel_CENT") : QStringLiteral("Panel_EXM%1").arg(module);
        const QString title = module == 0 ? QStringLiteral("CENTRALE")
                                          : QStringLiteral("EXM %1").arg(module, 2, 10, QLatin1Char('0'));
        auto *panel = new ModulePanel(name, title, this);
        panel->setGeometry(8, 40, PanelWidth, PanelHeight);
        panel->hide();
        (module == 0 ? Panel_CENT : Panel_EXM[size_t(module)]) = panel;
        const int outputs = module == 0 ? OutputDisplay::CentralOutputs : OutputDisplay::OutputsPerModule;
        for (int o = 1; o <= outputs; ++o) {
            // k is the form-wide position that indexes both Label_S and Shape_S and that every
            // m_display call on an output takes.
            const int k = OutputDisplay::OutputPosition(module, o);
            QLabel *label = PlainLabel(QStringLiteral("Label_S%1").arg(k), panel);
            label->setText(QStringLiteral("Sortie ") + OutputDisplay::OutputCode(k));
            // Rows are 16 pixels apart: output 3's label sits at y = 22 + 32 = 54, and its dot at
            // 25 + 32 = 57.
            label->setGeometry(22, 22 + 16 * (o - 1), PanelWidth - 26, 15);
            auto *dot = ui::Named(new StateDot(panel), QStringLiteral("Shape_S%1").arg(k));
            dot->move(8, 25 + 16 * (o - 1));
            dot->setCursor(Qt::PointingHandCursor);
            // Outputs 5-8 of a module show once it reports its relay card.
            dot->setVisible(module == 0 || o <= 4);
            // k is captured by value, so each dot's lambda keeps its own position.
            connect(dot, &StateDot::pressed, this, [this, k] { ui::RunCommand([this, k] { Shape_SMouseDown(k); }); });
            Label_S[size_t(k)] = label;
            Shape_S[size_t(k)] = dot;
        }
    }
    // The opening height holds a single row: the 40-pixel top strip plus one 153-pixel panel and 6
    // pixels to spare.
    setFixedSize(FormWidth, 199);

    // Quitter goes through done, so it takes the same path as every other way of closing.
    connect(ExitBtn, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TForm_Cde_Sorties::Shape_SMouseDown(int position)
{
    // A press on an output that may not be commanded is dropped silently, with no question asked.
    if (!m_display.mayCommand(position))
        return;
    // The command is the opposite of what the dot shows now.
    const bool on = !m_display.output(position).on;
    // Only a confirmed command is queued; a refusal leaves nothing behind.
    if (ConfirmOutputCommand(position, on))
        m_display.queueCommand(position, on);
}

bool TForm_Cde_Sorties::ConfirmOutputCommand(int position, bool on)
{
    return ui::QuestionBox(QStringLiteral("Confirmation commande"), OutputDisplay::CommandText(position, on));
}

// The panels of the modules present, four to a row after the central's.
void TForm_Cde_Sorties::LayoutOutputPanels()
{
    const QList<OutputDisplay::Panel> &panels = m_display.PanelList();
    for (qsizetype i = 0; i < panels.size(); ++i) {
        const OutputDisplay::Panel &entry = panels[i];
        QWidget *panel = entry.module == 0 ? Panel_CENT : Panel_EXM[size_t(entry.module)];
        if (entry.module != 0) {
            // Module panels are placed by their index in the list. For example, entry i = 5 goes
            // to column 1, row 1, at (120, 200).
            panel->move(8 + 112 * int(i % 4), 40 + 160 * int(i / 4));
            // Dots 5-8 are only ever shown here; nothing in this form hides them again.
            if (entry.relayCard)
                for (int o = 5; o <= OutputDisplay::OutputsPerModule; ++o)
                    Shape_S[size_t(OutputDisplay::OutputPosition(entry.module, o))]->show();
        }
        panel->show();
    }
    // Rows of panels 160 pixels apart under the top panel, then an empty margin.
    constexpr int BottomMargin = 34;
    // Six listed panels give (5 / 4) * 160 + 200 + 34 = 394 pixels. That figure passes through
    // HeightOnScreen, and it is the result, not the raw figure, that is compared below.
    const int height = HeightOnScreen(this, (int(panels.size()) - 1) / 4 * 160 + 200 + BottomMargin, BottomMargin);
    // The form is resized and recentred only when the height changes, so repeated changed signals
    // do not keep moving the window.
    if (height != this->height()) {
        setFixedSize(FormWidth, height);
        ui::CentreWindow(this);
    }
}

void TForm_Cde_Sorties::ShowOutputs()
{
    // Panels are only re-placed when m_display.laidOut() reports true.
    if (m_display.laidOut())
        LayoutOutputPanels();
    // Positions run from 1 to Outputs; entry 0 of Shape_S is never used.
    for (int k = 1; k <= OutputDisplay::Outputs; ++k) {
        const OutputDisplay::Output &output = m_display.output(k);
        // The dot shows what was last asked; its hint, a command waiting for its turn.
        const QString hint = output.queued ? QStringLiteral("Commande en cours") : QString();
        Shape_S[size_t(k)]->setColour(output.on ? On : Off);
        SetPlainHint(Shape_S[size_t(k)], hint);
    }
    Label_NoAnswer->setText(m_display.linkText());
    Label_NoAnswer->setVisible(!Label_NoAnswer->text().isEmpty());
    // Quitter is disabled while the display is closing, so a second close cannot be asked for
    // during the wait.
    ExitBtn->setEnabled(!m_display.closing());
}

// Every way of closing comes here: the form stays until the commands still
// waiting have gone, then closes.
void TForm_Cde_Sorties::done(int)
{
    // The result is ignored. The dialog really closes only when the display emits stopped.
    m_display.stop();
}
