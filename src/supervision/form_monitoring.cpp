/*
 * Runs the monitoring window. A MonitoringSession feeds a read-only history pane. The connect
 * button checks the site password and opens a TCP connection to the central. Four buttons open the
 * input, module, sector-command and output-test sub-forms. The constructor builds the widgets,
 * menu and find dialog and wires the session's signals. FormActivate then reads the site's remote
 * code, password, monitoring port and account. UpdateMonitoringControls runs again after each
 * login, deadline, disconnect, failure and history change. It ties the sub-form buttons to the
 * login and the edit commands to a non-empty history. Each sub-form is created into its global and
 * run modally with the session told which one is active. It is then deleted and its global
 * cleared.
 */
#include "supervision/form_monitoring.h"

#include "link/forms/form_tcpip.h"
#include "link/forms/password_dlg_distant.h"
#include "link/link_globals.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "supervision/form_cde_secteur.h"
#include "supervision/form_cde_sorties.h"
#include "supervision/form_exm.h"
#include "supervision/form_module.h"

#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

TForm_Monitoring *Form_Monitoring = nullptr;

namespace {

// Used in place of the default frame address when the modem session flag is 1; it is handed to the
// site password prompt.
constexpr quint8 ModemFrameAddress = 0x9E;
// Copier copies at most this many characters from the start of the history.
constexpr int CopiedCharacters = 65000;

const QString IdleText = QStringLiteral("Attente de connexion.");

QToolButton *SpeedButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                         bool enabled = true)
{
    auto *button = ui::Named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(hint);
    button->setEnabled(enabled);
    return button;
}

// INI.DBF `COM`: the PC's link, "LAN" for TCP/IP.
QString ProgramPort(TSite_Bd &bd)
{
    // The guard closes INI.DBF on every way out, including an exception from open or fieldByName.
    const auto closeTable = qScopeGuard([&bd] { bd.Table_ini.close(); });
    bd.Table_ini.setDatabaseName(SitesFolder());
    bd.Table_ini.open();
    return bd.Table_ini.fieldByName(QStringLiteral("COM")).asString();
}

} // namespace

// Uses the global site database and default session delays.
TForm_Monitoring::TForm_Monitoring(QWidget *owner)
    : TForm_Monitoring(owner, *Site_Bd)
{
}

TForm_Monitoring::TForm_Monitoring(QWidget *owner, TSite_Bd &bd, MonitoringDelays delays)
    : ui::ModalForm(owner)
    , m_bd(bd)
    , m_session(delays)
{
    setObjectName(QStringLiteral("Form_Monitoring"));
    setWindowTitle(QStringLiteral("Monitoring"));
    // No border icons: the form closes through its own commands only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildForm();
    buildMenu();
    buildFindDialog();

    // Qt calls slots in the order they were connected. So on loginDeadlinePassed,
    // onLoginDeadlinePassed sets the progress before UpdateMonitoringControls re-enables the
    // buttons.
    connect(&m_session, &MonitoringSession::loginRefused, this,
            [] { ui::ErrorBox(QStringLiteral("Code accès distant refusé")); });
    connect(&m_session, &MonitoringSession::loginDeadlinePassed, this, &TForm_Monitoring::onLoginDeadlinePassed);
    // Each history line is appended to the pane. Its textChanged then updates the edit commands.
    connect(&m_session, &MonitoringSession::historyLine, RichEdit_Monitoring, &QPlainTextEdit::appendPlainText);
    connect(&m_session, &MonitoringSession::disconnected, this, &TForm_Monitoring::ShowIdle);
    connect(&m_session, &MonitoringSession::failed, this, &TForm_Monitoring::onFailed);
    connect(&m_session, &MonitoringSession::loginAccepted, this, &TForm_Monitoring::UpdateMonitoringControls);
    connect(&m_session, &MonitoringSession::loginDeadlinePassed, this, &TForm_Monitoring::UpdateMonitoringControls);
    connect(&m_session, &MonitoringSession::disconnected, this, &TForm_Monitoring::UpdateMonitoringControls);
    connect(&m_session, &MonitoringSession::failed, this, &TForm_Monitoring::UpdateMonitoringControls);
    connect(RichEdit_Monitoring, &QPlainTextEdit::textChanged, this, &TForm_Monitoring::UpdateMonitoringControls);
    // Each edit of the account is pushed to the session as Latin-1 bytes.
    connect(Edit_Compte_Client, &QLineEdit::textChanged, this,
            [this](const QString &account) { m_session.setAccount(account.toLatin1()); });

    // Runs after every connection, so the account that FormActivate loads into the edit already
    // reaches the session through textChanged.
    FormActivate();
}

void TForm_Monitoring::buildForm()
{
    auto *panel = ui::Named(new QWidget(this), QStringLiteral("Panel_Monitoring"));
    ExitBtn = SpeedButton(panel, QStringLiteral("ExitBtn"), QStringLiteral("Quitter"),
                          QStringLiteral("Abandon monitoring"));
    SpeedButton_Efface = SpeedButton(panel, QStringLiteral("SpeedButton_Efface"), QStringLiteral("Effacer"),
                                     QStringLiteral("Effacer le relevé"), false);
    SpeedButton_Police = SpeedButton(panel, QStringLiteral("SpeedButton_Police"), QStringLiteral("Police"),
                                     QStringLiteral("Changer la taille des caractéres"));
    SpeedButton_recherche = SpeedButton(panel, QStringLiteral("SpeedButton_recherche"), QStringLiteral("Chercher"),
                                        QStringLiteral("Rechercher un mot"), false);
    SpeedButton_Modules = SpeedButton(panel, QStringLiteral("SpeedButton_Modules"), QStringLiteral("Modules"),
                                      QStringLiteral("Affichage des modules"), false);
    SpeedButton_Entrees = SpeedButton(panel, QStringLiteral("SpeedButton_Entrees"), QStringLiteral("Entrées"),
                                      QStringLiteral("Affichage des entrées"), false);
    SpeedButton_Cde_Secteur = SpeedButton(panel, QStringLiteral("SpeedButton_Cde_Secteur"), QStringLiteral("M/A"),
                                          QStringLiteral("Commandes M/A"), false);
    SpeedButton_Sorties = SpeedButton(panel, QStringLiteral("SpeedButton_Sorties"), QStringLiteral("Sorties"),
                                      QStringLiteral("Tests des sorties"), false);
    SpeedButton_IP = SpeedButton(panel, QStringLiteral("SpeedButton_IP"), QStringLiteral("TCP/IP"),
                                 QStringLiteral("Propriétés TCP/IP"), false);
    Edit_Port_Monitoring = ui::Named(new QLineEdit(panel), QStringLiteral("Edit_Port_Monitoring"));
    // The port takes up to five characters and the account up to four. The key filter silently
    // refuses keys outside its address set.
    Edit_Port_Monitoring->setMaxLength(5);
    Edit_Port_Monitoring->setToolTip(QStringLiteral("Port connexion monitoring"));
    Edit_Compte_Client = ui::Named(new QLineEdit(panel), QStringLiteral("Edit_Compte_Client"));
    Edit_Compte_Client->setMaxLength(4);
    Edit_Compte_Client->setToolTip(QStringLiteral("Compte client monitoring"));
    for (QLineEdit *edit : {Edit_Port_Monitoring, Edit_Compte_Client}) {
        edit->setFixedWidth(60);
        new ui::KeyFilter(ui::KeySet::Address, edit, ui::KeyFilter::Refusal::Silent);
    }
    auto *tools = new QHBoxLayout;
    for (QToolButton *button : {ExitBtn, SpeedButton_Efface, SpeedButton_Police, SpeedButton_recherche,
                                SpeedButton_Modules, SpeedButton_Entrees, SpeedButton_Cde_Secteur,
                                SpeedButton_Sorties, SpeedButton_IP})
        tools->addWidget(button);
    tools->addStretch();
    QLabel *port = ui::Caption(QStringLiteral("Port de connexion"), panel);
    port->setBuddy(Edit_Port_Monitoring);
    QLabel *account = ui::Caption(QStringLiteral("Code site"), panel);
    account->setBuddy(Edit_Compte_Client);
    auto *settings = new QHBoxLayout;
    settings->addWidget(port);
    settings->addWidget(Edit_Port_Monitoring);
    settings->addSpacing(16);
    settings->addWidget(account);
    settings->addWidget(Edit_Compte_Client);
    settings->addStretch();
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(tools);
    panelLayout->addLayout(settings);

    RichEdit_Monitoring = ui::Named(new QPlainTextEdit(this), QStringLiteral("RichEdit_Monitoring"));
    // Named as what it holds: it has no caption.
    RichEdit_Monitoring->setAccessibleName(QStringLiteral("Historique"));
    RichEdit_Monitoring->setReadOnly(true);
    RichEdit_Monitoring->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit_Monitoring->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Local is the default; FormActivate switches to remote when the modem session flag is 1. The
    // group is disabled, so it only shows the kind.
    Radio_connexion_local = new QRadioButton(QStringLiteral(" En local"));
    Radio_connexion_distant = new QRadioButton(QStringLiteral(" A distance"));
    Radio_connexion_local->setChecked(true);
    QGroupBox *radio = ui::Group(QStringLiteral(" Connexion "), this, {Radio_connexion_local, Radio_connexion_distant});
    radio->setObjectName(QStringLiteral("Radio_connexion"));
    radio->setEnabled(false);
    Gauge_progression = ui::Named(new QProgressBar(this), QStringLiteral("Gauge_progression"));
    Gauge_progression->setRange(0, 100);
    Gauge_progression->setValue(0);
    Label_progression = ui::Named(new QLabel(QStringLiteral("Attente de connexion"), this),
                                  QStringLiteral("Label_progression"));
    Label_progression->setStyleSheet(QStringLiteral("color: blue"));
    QGroupBox *progress = ui::Group(QStringLiteral(" Progression de la transmission "), this,
                                    {Gauge_progression, Label_progression});
    // As the default button, Enter connects.
    Button_connect = ui::Named(new QPushButton(QStringLiteral("&Connexion"), this), QStringLiteral("Button_connect"));
    Button_connect->setDefault(true);
    Button_connect->setToolTip(QStringLiteral("Connexion à la centrale."));
    auto *bottom = ui::Named(new QWidget(this), QStringLiteral("Panel_connexion"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(radio);
    bottomLayout->addWidget(progress, 1);
    bottomLayout->addWidget(Button_connect, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(RichEdit_Monitoring, 1);
    layout->addWidget(bottom);
    resize(416, 486);

    // Commands run through ui::RunCommand. The four sub-form buttons are connected directly, as
    // RunSubForm and ShowSubForm catch their own exceptions.
    connect(ExitBtn, &QToolButton::clicked, this, [this] { ui::RunCommand([this] { Quitter_MonitoringClick(); }); });
    connect(Button_connect, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_connectClick(); }); });
    connect(SpeedButton_IP, &QToolButton::clicked, this, [this] { ui::RunCommand([this] { SpeedButton_IPClick(); }); });
    connect(SpeedButton_Entrees, &QToolButton::clicked, this, &TForm_Monitoring::SpeedButton_EntreesClick);
    connect(SpeedButton_Modules, &QToolButton::clicked, this, &TForm_Monitoring::SpeedButton_ModulesClick);
    connect(SpeedButton_Cde_Secteur, &QToolButton::clicked, this, &TForm_Monitoring::SpeedButton_Cde_SecteurClick);
    connect(SpeedButton_Sorties, &QToolButton::clicked, this, &TForm_Monitoring::SpeedButton_SortiesClick);
}

void TForm_Monitoring::buildMenu()
{
    auto *bar = new QMenuBar(this);
    // Needs the layout that buildForm set, so buildMenu must run after buildForm.
    layout()->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("&Fichier"));
    Quitter_Monitoring = file->addAction(QStringLiteral("&Quitter"));
    Quitter_Monitoring->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Menu_Edition = bar->addMenu(QStringLiteral("&Edition"));
    Effacer_historique = Menu_Edition->addAction(QStringLiteral("&Effacer"));
    Copier_historique = Menu_Edition->addAction(QStringLiteral("&Copier"));
    Rechercher_historique = Menu_Edition->addAction(QStringLiteral("&Rechercher"));
    Menu_Edition->addSeparator();
    Taillecaractres1 = Menu_Edition->addAction(QStringLiteral("&Taille caractéres"));
    Menu_Reseaux = bar->addMenu(QStringLiteral("&Réseaux"));
    QAction *properties = Menu_Reseaux->addAction(QStringLiteral("&Propriétés TCP/IP"));
    // Disabled until EnableNetworkCommands finds the PC's link is LAN.
    Menu_Reseaux->menuAction()->setEnabled(false);

    // Turns a member-function pointer into a slot that runs it through ui::RunCommand. For
    // example, command(&TForm_Monitoring::Quitter_MonitoringClick) calls
    // this->Quitter_MonitoringClick().
    const auto command = [this](auto handler) {
        return [this, handler] { ui::RunCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(Quitter_Monitoring, &QAction::triggered, this, command(&TForm_Monitoring::Quitter_MonitoringClick));
    // Clearing fires textChanged, which disables the edit commands again once the history is
    // empty.
    connect(Effacer_historique, &QAction::triggered, RichEdit_Monitoring, &QPlainTextEdit::clear);
    connect(SpeedButton_Efface, &QToolButton::clicked, RichEdit_Monitoring, &QPlainTextEdit::clear);
    connect(Copier_historique, &QAction::triggered, this, command(&TForm_Monitoring::Copier_historiqueClick));
    connect(Rechercher_historique, &QAction::triggered, this, command(&TForm_Monitoring::Rechercher_historiqueClick));
    connect(SpeedButton_recherche, &QToolButton::clicked, this,
            command(&TForm_Monitoring::Rechercher_historiqueClick));
    connect(Taillecaractres1, &QAction::triggered, this, command(&TForm_Monitoring::Taillecaractres1Click));
    connect(SpeedButton_Police, &QToolButton::clicked, this, command(&TForm_Monitoring::Taillecaractres1Click));
    connect(properties, &QAction::triggered, this, command(&TForm_Monitoring::SpeedButton_IPClick));
}

void TForm_Monitoring::buildFindDialog()
{
    // A non-modal dialog: Rechercher shows it, and Annuler and formClose hide it.
    FindDialog_Monitoring = ui::Named(new QDialog(this), QStringLiteral("FindDialog_Monitoring"));
    FindDialog_Monitoring->setWindowTitle(QStringLiteral("Rechercher"));
    FindDialog_Word = new QLineEdit(FindDialog_Monitoring);
    auto *next = new QPushButton(QStringLiteral("&Suivant"), FindDialog_Monitoring);
    next->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Annuler"), FindDialog_Monitoring);
    auto *layout = new QHBoxLayout(FindDialog_Monitoring);
    layout->addWidget(ui::Caption(QStringLiteral("Rechercher :"), FindDialog_Monitoring));
    layout->addWidget(FindDialog_Word);
    layout->addWidget(next);
    layout->addWidget(cancel);
    // Each Suivant searches on from the current selection, so repeated clicks step through the
    // matches.
    connect(next, &QPushButton::clicked, this, [this] { FindDialog_MonitoringFind(FindDialog_Word->text()); });
    connect(cancel, &QPushButton::clicked, FindDialog_Monitoring, &QDialog::hide);
}

// Set-up of the form when it opens: the session's kind, the site's access
// code and password, the monitoring port and account of the site.
void TForm_Monitoring::FormActivate()
{
    // Flag value 1 selects the modem frame address and shows "A distance".
    if (RemoteSessionFlag == 1) {
        m_frameAddress = ModemFrameAddress;
        Radio_connexion_distant->setChecked(true);
    }
    {
        // Reads the site's row for its remote access code and password, then closes the query on
        // every way out.
        const auto closeQuery = qScopeGuard([this] { m_bd.Query_site.close(); });
        OpenSiteRow(m_bd.Query_site);
        m_session.setRemoteAccessCode(m_bd.Query_site.fieldByName(QStringLiteral("CODE_DIST")).asString().toLatin1());
        m_sitePassword = m_bd.Query_site.fieldByName(QStringLiteral("MOT_PASSE")).asString();
    }
    {
        const auto closeTable = qScopeGuard([this] { m_bd.Table_adr_ip.close(); });
        // ADR_IP.DBF is read from the site folder, while INI.DBF is read from the sites folder.
        m_bd.Table_adr_ip.setDatabaseName(SiteDir);
        m_bd.Table_adr_ip.open();
        Edit_Port_Monitoring->setText(m_bd.Table_adr_ip.fieldByName(QStringLiteral("PORT_MONIT")).asString());
        Edit_Compte_Client->setText(m_bd.Table_adr_ip.fieldByName(QStringLiteral("CMPT_MONIT")).asString());
    }
    // Sets the TCP/IP commands from the PC's link, then the rest from the session and history.
    EnableNetworkCommands();
    UpdateMonitoringControls();
}

void TForm_Monitoring::UpdateMonitoringControls()
{
    const bool loggedIn = m_session.loggedIn();
    for (QToolButton *button : {SpeedButton_Modules, SpeedButton_Entrees, SpeedButton_Cde_Secteur, SpeedButton_Sorties})
        button->setEnabled(loggedIn);
    // An empty history disables the whole Edition menu along with the Effacer and Chercher
    // buttons.
    const bool history = !RichEdit_Monitoring->document()->isEmpty();
    Menu_Edition->menuAction()->setEnabled(history);
    SpeedButton_Efface->setEnabled(history);
    SpeedButton_recherche->setEnabled(history);
}

void TForm_Monitoring::EnableNetworkCommands()
{
    // Opens and closes INI.DBF on each call.
    const bool lan = ProgramPort(m_bd) == QLatin1String("LAN");
    SpeedButton_IP->setEnabled(lan);
    Menu_Reseaux->menuAction()->setEnabled(lan);
}

void TForm_Monitoring::Button_connectClick()
{
    // Once logged in, the same button works as Stop: it ends the session and resets the progress
    // display.
    if (m_session.loggedIn()) {
        m_session.stop();
        ShowIdle();
        UpdateMonitoringControls();
        return;
    }
    // Both the password prompt and the connection must succeed. A refusal or a missing setting
    // leaves the form unchanged.
    if (!AskSitePassword(m_sitePassword, m_frameAddress) || !OpenMonitoringConnection())
        return;
    Label_progression->setText(QStringLiteral("Vérification code accès distant."));
    Button_connect->setText(QStringLiteral("&Stop"));
    // The button stays disabled until the login deadline. onLoginDeadlinePassed re-enables it when
    // logged in, and ShowIdle re-enables it otherwise.
    Button_connect->setEnabled(false);
}

// Opens the connection to the central's address by the site's connection
// kind and the typed port; false, without a message, when the PC's link is
// not TCP/IP, the modem session is up, or the address or port is missing.
bool TForm_Monitoring::OpenMonitoringConnection()
{
    // Monitoring only runs over TCP/IP, and only while the modem session flag is 0.
    if (ProgramPort(m_bd) != QLatin1String("LAN") || RemoteSessionFlag != 0)
        return false;
    QString host;
    {
        const auto closeTable = qScopeGuard([this] { m_bd.Table_adr_ip.close(); });
        m_bd.Table_adr_ip.setDatabaseName(SiteDir);
        m_bd.Table_adr_ip.open();
        const QString connexion = m_bd.Table_adr_ip.fieldByName(QStringLiteral("CONNEXION")).asString();
        // "L" takes the local IP and "W" the external address. Any other value leaves host empty,
        // so the open is refused below.
        if (connexion == QLatin1String("L"))
            host = m_bd.Table_adr_ip.fieldByName(QStringLiteral("IP_LOCAL")).asString().trimmed();
        else if (connexion == QLatin1String("W"))
            host = m_bd.Table_adr_ip.fieldByName(QStringLiteral("ADR_EXT")).asString().trimmed();
    }
    bool number = false;
    // "1234" gives 1234. An empty field, "abc", "0" or "70000" refuse the connection.
    const uint port = Edit_Port_Monitoring->text().toUInt(&number);
    if (host.isEmpty() || !number || port == 0 || port > 65535)
        return false;
    // The account is set again just before opening, from the edit's current text.
    m_session.setAccount(Edit_Compte_Client->text().toLatin1());
    m_session.open(host, quint16(port));
    return true;
}

void TForm_Monitoring::onLoginDeadlinePassed(bool loggedIn)
{
    // Logged in by the deadline: the gauge is full and Stop becomes clickable. Otherwise the form
    // returns to idle.
    if (loggedIn) {
        Gauge_progression->setValue(100);
        Label_progression->setText(QStringLiteral("Connexion établie, Monitoring valide."));
        Button_connect->setEnabled(true);
    } else {
        ShowIdle();
    }
}

void TForm_Monitoring::onFailed(const QString &text)
{
    // Shows the session's error text, then resets the progress display.
    ui::NoticeBox(ui::MessageKind::Error, QStringLiteral("Erreur TCP/IP"), text);
    ShowIdle();
}

void TForm_Monitoring::ShowIdle()
{
    // Puts the gauge, label and button back to their state before a connection.
    Gauge_progression->setValue(0);
    Label_progression->setText(IdleText);
    Button_connect->setText(QStringLiteral("&Connexion"));
    Button_connect->setEnabled(true);
}

void TForm_Monitoring::ShowSubForm(int number, QDialog *subForm)
{
    // An exception while the sub-form is shown only beeps. In every case the session is told no
    // sub-form is active, and the sub-form is deleted.
    try {
        m_session.setActiveSubForm(number);
        subForm->exec();
    } catch (...) {
        ui::Beep();
    }
    m_session.setActiveSubForm(MonitoringSession::NoSubForm);
    delete subForm;
    // The login may have changed while the sub-form was shown.
    UpdateMonitoringControls();
}

// Creates the sub-form into its global and shows it; a failure to build it
// only beeps, as a failure while it is shown does.
template <class SubForm>
void TForm_Monitoring::RunSubForm(int number, SubForm *&instance)
{
    // The global points at the sub-form while it is shown, so other code can reach it. ShowSubForm
    // deletes it, hence the reset to null after.
    try {
        // Each sub-form gets this form as owner and as its monitoring form, with the delays for
        // its own polling.
        instance = new SubForm(this, *this, m_displayDelays);
    } catch (...) {
        ui::Beep();
        return;
    }
    ShowSubForm(number, instance);
    instance = nullptr;
}

void TForm_Monitoring::SpeedButton_EntreesClick()
{
    RunSubForm(MonitoringSession::InputDisplay, Form_EXM);
}

void TForm_Monitoring::SpeedButton_ModulesClick()
{
    RunSubForm(MonitoringSession::ModuleStates, Form_Module);
}

void TForm_Monitoring::SpeedButton_Cde_SecteurClick()
{
    RunSubForm(MonitoringSession::SectorCommands, Form_Cde_Secteur);
}

void TForm_Monitoring::SpeedButton_SortiesClick()
{
    RunSubForm(MonitoringSession::OutputTests, Form_Cde_Sorties);
}

void TForm_Monitoring::Copier_historiqueClick()
{
    QTextCursor cursor(RichEdit_Monitoring->document());
    // characterCount includes the final paragraph separator, so minus one is the end of the text.
    // A 120-character history is copied whole, while a 100,000-character one is copied up to
    // 65,000. The copied range stays selected in the pane.
    cursor.setPosition(qMin(CopiedCharacters, RichEdit_Monitoring->document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    RichEdit_Monitoring->setTextCursor(cursor);
    RichEdit_Monitoring->copy();
}

void TForm_Monitoring::Rechercher_historiqueClick()
{
    const QRect history = RichEdit_Monitoring->geometry();
    // Places the find dialog at the top-right corner of the history pane, in screen coordinates.
    FindDialog_Monitoring->move(mapToGlobal(QPoint(history.left() + history.width(), history.top())));
    FindDialog_Monitoring->show();
}

void TForm_Monitoring::FindDialog_MonitoringFind(const QString &word)
{
    QTextDocument *document = RichEdit_Monitoring->document();
    const QTextCursor selection = RichEdit_Monitoring->textCursor();
    // The search starts after the current selection, or from the start when nothing is selected.
    const int from = selection.hasSelection() ? selection.selectionEnd() : 0;
    QTextCursor found = document->find(word, from, QTextDocument::FindCaseSensitively);
    // With no further match, the cursor goes to the start with no selection, so the next Suivant
    // searches from the top again.
    if (found.isNull()) {
        found = QTextCursor(document);
        found.movePosition(QTextCursor::Start);
    }
    RichEdit_Monitoring->setTextCursor(found);
    RichEdit_Monitoring->ensureCursorVisible();
    RichEdit_Monitoring->setFocus();
}

void TForm_Monitoring::Taillecaractres1Click()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, RichEdit_Monitoring->font(), this);
    // A cancelled font dialog leaves the font as it was.
    if (chosen)
        RichEdit_Monitoring->setFont(font);
}

void TForm_Monitoring::SpeedButton_IPClick()
{
    ui::RunModalForm(Form_TCPIP, m_bd);
}

// Offers to keep the monitoring port and account typed here in the site's
// ADR_IP.DBF, then closes.
void TForm_Monitoring::Quitter_MonitoringClick()
{
    {
        const auto closeTable = qScopeGuard([this] { m_bd.Table_adr_ip.close(); });
        m_bd.Table_adr_ip.setDatabaseName(SiteDir);
        m_bd.Table_adr_ip.open();
        dbase::Field &port = m_bd.Table_adr_ip.fieldByName(QStringLiteral("PORT_MONIT"));
        dbase::Field &account = m_bd.Table_adr_ip.fieldByName(QStringLiteral("CMPT_MONIT"));
        // Only asks when the typed port or account differs from what ADR_IP.DBF holds. Any answer
        // but Yes leaves the file unchanged, and the form closes either way.
        if ((port.asString() != Edit_Port_Monitoring->text() || account.asString() != Edit_Compte_Client->text())
            && ui::ShowMessage(ui::MessageKind::Confirmation, QStringLiteral("Sauvegarder paramétres de connexion ?"),
                               ui::Buttons::YesAbort)
                   == ui::Answer::Yes) {
            m_bd.Table_adr_ip.edit();
            port.setAsString(Edit_Port_Monitoring->text());
            account.setAsString(Edit_Compte_Client->text());
            m_bd.Table_adr_ip.post();
        }
    }
    done(QDialog::Rejected);
}

void TForm_Monitoring::formClose()
{
    // Hides the find dialog and stops the session.
    FindDialog_Monitoring->hide();
    m_session.stop();
}

// Escape does not close the form: only its own commands do.
void TForm_Monitoring::reject() {}
