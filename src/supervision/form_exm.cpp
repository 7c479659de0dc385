#include "supervision/form_exm.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "supervision/display_widgets.h"
#include "supervision/form_monitoring.h"

#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

TForm_EXM *Form_EXM = nullptr;

namespace {

constexpr int PanelWidth = 105;
constexpr int PanelHeight = 153;
constexpr int FormWidth = 457;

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
    connect(&monitoring.session(), &MonitoringSession::replyReceived, &m_display, &MonitoringPoll::OnReply);
    connect(&monitoring.session(), &MonitoringSession::inputChanged, &m_display, &InputDisplay::requestRefresh);
    connect(&m_display, &MonitoringPoll::changed, this, &TForm_EXM::ShowDisplay);
    m_display.start();
    ShowDisplay();
}

void TForm_EXM::buildForm()
{
    auto *choice = ui::Named(new QWidget(this), QStringLiteral("Panel_Choix"));
    choice->setGeometry(0, 0, FormWidth, 34);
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
    Label_NoAnswer->setText(QStringLiteral("La centrale ne répond pas."));
    Label_NoAnswer->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));

    for (int module = 0; module <= 15; ++module) {
        const QString name = module == 0 ? QStringLiteral("Panel_CENT") : QStringLiteral("Panel_EXM%1").arg(module);
        const QString title = module == 0 ? QStringLiteral("CENTRALE")
                                          : QStringLiteral("EXM %1").arg(module, 2, 10, QLatin1Char('0'));
        auto *panel = new ModulePanel(name, title, this);
        panel->setGeometry(8, 40, PanelWidth, PanelHeight);
        panel->hide();
        (module == 0 ? Panel_CENT : Panel_EXM[size_t(module)]) = panel;
        for (int j = 0; j < InputDisplay::InputsPerPanel; ++j) {
            const int i = module * InputDisplay::InputsPerPanel + j;
            QLabel *label = PlainLabel(QStringLiteral("Label_E%1").arg(i + 1), panel);
            label->setGeometry(22, 22 + 16 * j, PanelWidth - 26, 15);
            auto *dot = ui::Named(new StateDot(panel), QStringLiteral("Shape_E%1").arg(i + 1));
            dot->move(8, 25 + 16 * j);
            Label_E[size_t(i)] = label;
            Shape_E[size_t(i)] = dot;
        }
    }
    Panel_CENT->show();
    setFixedSize(FormWidth, 234);

    connect(ExitBtn, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(SpeedButton_Rafraichir, &QToolButton::clicked, this,
            [this] { ui::RunCommand([this] { m_display.SpeedButton_RafraichirClick(); }); });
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
    if (!m_display.identText().isEmpty())
        setWindowTitle(QStringLiteral("Affichage des entrées, ") + m_display.identText());
    const QList<int> &panels = m_display.PanelList();
    for (qsizetype n = 1; n < panels.size(); ++n) {
        QWidget *panel = panelOf(panels[n]);
        panel->move(8 + 112 * int(n % 4), 40 + 160 * int(n / 4));
        panel->show();
    }
    const int height = (int(std::max<qsizetype>(panels.size(), 1)) - 1) / 4 * 160 + 234;
    if (height != this->height()) {
        setFixedSize(FormWidth, height);
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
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
    Label_Progress->move(FormWidth - Label_Progress->width() - 8, 8);
    Label_Progress->setVisible(!m_display.progressText().isEmpty());
    Label_NoAnswer->adjustSize();
    Label_NoAnswer->move(120, 40 + 60);
    Label_NoAnswer->setVisible(m_display.centralSilent());
}

void TForm_EXM::formClose()
{
    m_display.stop();
}
