/*
 * Edits the site's network settings over three tables. The single network row is edited through
 * bound controls; the destination rows are shown one at a time by a tab bar; the message-channel
 * rows are edited through a grid of pick lists. setUp reopens the tables and loads the unbound
 * controls: the address radio buttons, the Wi-Fi mode, and the link-test and monitoring edits kept
 * in the first two destination rows. It also records what was shown. storeOnClose writes back only
 * what differs from that record. The address and port checks use the recorded texts, so a stored
 * value is refused only once the user has changed it.
 */
#include "config/transmission/form_reseau.h"

#include "config/transmission/network_values.h"
#include "link/ip_address.h"
#include "platform/dbase/dberror.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ui;

namespace {

const QString AddressProblem = QStringLiteral("Adresse IP non valide.");
const QString PortProblem = QStringLiteral("Port non valide (1 à 65535).");
const QString NoProvider = QStringLiteral("Aucun");
// The three lengths bound the test and monitoring edits. Five digits hold the largest port, 65535,
// and a customer or site code has four digits.
constexpr int ShortTextLength = 32; // what the central takes of the long columns
constexpr int PortLength = 5;
constexpr int CustomerCodeLength = 4;

QFormLayout *Rows(QWidget *parent, const QList<std::pair<QString, QWidget *>> &rows)
{
    // The layout is installed on the parent. An empty label still makes a row, which
    // monitoringPage uses for its radio group.
    auto *layout = new QFormLayout(parent);
    for (const auto &[label, field] : rows)
        layout->addRow(label, field);
    return layout;
}

QGroupBox *RowsGroup(const QString &caption, QWidget *parent, const QList<std::pair<QString, QWidget *>> &rows)
{
    auto *group = new QGroupBox(caption, parent);
    Rows(group, rows);
    return group;
}

// Swallows every key: the message grid changes only through its pick lists.
class KeySwallower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter consumes key presses and shortcut overrides, so the pick lists cannot be
        // changed by keyboard. Their activated signal then fires only from the mouse, and all
        // other events pass through.
        return event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    }
};

} // namespace

TForm_reseau *Form_reseau = nullptr;

TForm_reseau::TForm_reseau(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Réseaux LAN/WAN GPRS."), CloseKind::Cancel)
    , m_bd(bd)
{
    // The base's close button gets this object name, as a cancel button would have.
    closeButton()->setObjectName(QStringLiteral("CancelBtn"));
    // Posted and closed by the base once the form has written its own
    // values, or closed when the user closes without saving.
    for (dbase::Table *table : {&m_bd.Table_reseau, &m_bd.Table_dest_ip, &m_bd.Table_canal_ip})
        addDataset(table);
    TabbedNotebook_Reseaux_Ip = Named(new QTabWidget(this), QStringLiteral("TabbedNotebook_Reseaux_Ip"));
    TabbedNotebook_Reseaux_Ip->setUsesScrollButtons(false); // every page's tab in view
    TabbedNotebook_Reseaux_Ip->addTab(networksPage(), QStringLiteral("&Réseaux"));
    TabbedNotebook_Reseaux_Ip->addTab(securityPage(), QStringLiteral("&Sécurité && Wi-Fi"));
    TabbedNotebook_Reseaux_Ip->addTab(destinationsPage(), QStringLiteral("&Destinataires"));
    TabbedNotebook_Reseaux_Ip->addTab(messagingPage(), QStringLiteral("&Emails / SMS"));
    TabbedNotebook_Reseaux_Ip->addTab(linkTestPage(), QStringLiteral("&Test liaison"));
    TabbedNotebook_Reseaux_Ip->addTab(monitoringPage(), QStringLiteral("&Monitoring"));
    TabbedNotebook_Reseaux_Ip->addTab(portalPage(), QStringLiteral("&Portail quilor"));
    body()->addWidget(TabbedNotebook_Reseaux_Ip);

    // The five address edits get the dotted-quad check. The cast works because each is a DbEdit, a
    // QLineEdit.
    for (QLineEdit *edit :
         {static_cast<QLineEdit *>(DBEdit_Reseau_Adresse_Ip), static_cast<QLineEdit *>(DBEdit_Reseau_Masque_Ip),
          static_cast<QLineEdit *>(DBEdit_Reseau_Passerelle_Ip), static_cast<QLineEdit *>(DBEdit_Reseau_Dns),
          static_cast<QLineEdit *>(DBEdit_Reseau_Entrant_IP)})
        checkAddress(edit);
    // Ports are checked both in bound edits and in the unbound test and monitoring edits. The
    // customer and site codes have no check beyond their digit filter.
    for (QLineEdit *edit :
         {static_cast<QLineEdit *>(DBEdit_Reseau_Port), static_cast<QLineEdit *>(DBEdit_Reseau_Gprs),
          static_cast<QLineEdit *>(DBEdit_Dest_Gen_Port), Edit_Test_LanPort, Edit_Test_GprsPort, Edit_Monit_Port})
        checkPort(edit);
}

QWidget *TForm_reseau::networksPage()
{
    dbase::Table *reseau = &m_bd.Table_reseau;
    auto *page = new QWidget(this);
    const auto addressEdit = [&](const QString &name, const QString &field) {
        auto *edit = Named(new DbEdit(reseau, field, page), name);
        // Address edits silently refuse keys outside the address set.
        new KeyFilter(KeySet::Address, edit, KeyFilter::Refusal::Silent);
        return edit;
    };
    const auto portEdit = [&](const QString &name, const QString &field) {
        auto *edit = Named(new DbEdit(reseau, field, page), name);
        new KeyFilter(KeySet::Digits, edit, KeyFilter::Refusal::Silent);
        return edit;
    };
    RadioButton_Dhcp_oui =
        Named(new QRadioButton(QStringLiteral("&Obtenir une adresse IP du serveur DHCP automatiquement"), page),
              QStringLiteral("RadioButton_Dhcp_oui"));
    RadioButton_Dhcp_non = Named(new QRadioButton(QStringLiteral("U&tiliser l'adresse IP suivante"), page),
                                 QStringLiteral("RadioButton_Dhcp_non"));
    RadioButton_DhcpDns_oui =
        Named(new QRadioButton(QStringLiteral("O&btenir une adresse du serveur DNS automatiquement"), page),
              QStringLiteral("RadioButton_DhcpDns_oui"));
    RadioButton_DhcpDns_non =
        Named(new QRadioButton(QStringLiteral("Uti&liser l'adresse de serveur DNS suivantes :"), page),
              QStringLiteral("RadioButton_DhcpDns_non"));
    // Each pair of radio buttons gets its own button group, so choosing a DNS mode never unchecks
    // the address mode.
    auto *addressButtons = new QButtonGroup(page);
    addressButtons->addButton(RadioButton_Dhcp_oui);
    addressButtons->addButton(RadioButton_Dhcp_non);
    auto *dnsButtons = new QButtonGroup(page);
    dnsButtons->addButton(RadioButton_DhcpDns_oui);
    dnsButtons->addButton(RadioButton_DhcpDns_non);
    // clicked fires only on user clicks, not on setChecked. setUp therefore calls applyAddressMode
    // and applyDnsMode itself after checking the stored modes.
    connect(RadioButton_Dhcp_oui, &QRadioButton::clicked, this, &TForm_reseau::applyAddressMode);
    connect(RadioButton_Dhcp_non, &QRadioButton::clicked, this, &TForm_reseau::applyAddressMode);
    connect(RadioButton_DhcpDns_oui, &QRadioButton::clicked, this, &TForm_reseau::applyDnsMode);
    connect(RadioButton_DhcpDns_non, &QRadioButton::clicked, this, &TForm_reseau::applyDnsMode);

    DBEdit_Reseau_Adresse_Ip = addressEdit(QStringLiteral("DBEdit_Reseau_Adresse_Ip"), QStringLiteral("ADRESSE_IP"));
    DBEdit_Reseau_Masque_Ip = addressEdit(QStringLiteral("DBEdit_Reseau_Masque_Ip"), QStringLiteral("MASQUE_IP"));
    DBEdit_Reseau_Passerelle_Ip =
        addressEdit(QStringLiteral("DBEdit_Reseau_Passerelle_Ip"), QStringLiteral("PASSERELLE"));
    DBEdit_Reseau_Dns = addressEdit(QStringLiteral("DBEdit_Reseau_Dns"), QStringLiteral("DNS"));
    DBEdit_Reseau_Port = portEdit(QStringLiteral("DBEdit_Reseau_Port"), QStringLiteral("PORT_IP"));
    DBEdit_Reseau_Gprs = portEdit(QStringLiteral("DBEdit_Reseau_Gprs"), QStringLiteral("PORT_GPRS"));
    auto *apn = Named(new DbEdit(reseau, QStringLiteral("APN_GPRS"), page), QStringLiteral("DBEdit_APN_Gprs"));
    // The access point name is limited to what the central takes.
    apn->limitLength(ShortTextLength);

    GroupBox_Reseau_Adresse_Ip =
        Named(RowsGroup(QString(), page,
                        {{QStringLiteral("Adresse &IP :"), DBEdit_Reseau_Adresse_Ip},
                         {QStringLiteral("Masque de &sous-réseau :"), DBEdit_Reseau_Masque_Ip},
                         {QStringLiteral("Passerelle par d&éfaut :"), DBEdit_Reseau_Passerelle_Ip}}),
              QStringLiteral("GroupBox_Reseau_Adresse_Ip"));
    auto *dns = Named(new QGroupBox(page), QStringLiteral("GroupBox_Reseau_Dns"));
    // Groups without a title, named by what they hold.
    GroupBox_Reseau_Adresse_Ip->setAccessibleName(QStringLiteral("Adresse IP"));
    dns->setAccessibleName(QStringLiteral("Serveur DNS"));
    auto *dnsLayout = new QVBoxLayout(dns);
    dnsLayout->addWidget(RadioButton_DhcpDns_oui);
    dnsLayout->addWidget(RadioButton_DhcpDns_non);
    auto *dnsRow = new QFormLayout;
    dnsRow->addRow(QStringLiteral("Serveur DNS pré&féré :"), DBEdit_Reseau_Dns);
    dnsLayout->addLayout(dnsRow);
    // The four general controls are stacked in one titled group above the two connection groups.
    auto *general = Group(QStringLiteral(" Général "), page,
                          {RadioButton_Dhcp_oui, RadioButton_Dhcp_non, GroupBox_Reseau_Adresse_Ip, dns});

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(general);
    layout->addWidget(Line(page, {RowsGroup(QStringLiteral(" Connexion paramétrage LAN/WAN "), page,
                                            {{QStringLiteral("Port de connexion :"), DBEdit_Reseau_Port}}),
                                  RowsGroup(QStringLiteral(" Connexion paramétrage GPRS "), page,
                                            {{QStringLiteral("Port de connexion :"), DBEdit_Reseau_Gprs},
                                             {QStringLiteral("Point d'accès APN :"), apn}})}));
    layout->addStretch();
    return page;
}

QWidget *TForm_reseau::securityPage()
{
    dbase::Table *reseau = &m_bd.Table_reseau;
    auto *page = new QWidget(this);
    // The two captions store "O" or "N" in GESTION_IP.
    auto *management =
        Named(new DbRadioGroup(QStringLiteral(" Gestion défauts réseaux LAN/WAN GPRS "),
                               {QStringLiteral("Signalisation et transmission fonctionnement TCP/IP"),
                                QStringLiteral("Pas de signalisation défauts TCP/IP")},
                               {QStringLiteral("O"), QStringLiteral("N")}, reseau, QStringLiteral("GESTION_IP"), page),
              QStringLiteral("DBRadioGroup_Reseau_Gestion"));
    DBEdit_Reseau_Entrant_IP =
        Named(new DbEdit(reseau, QStringLiteral("FIREWALL"), page), QStringLiteral("DBEdit_Reseau_Entrant_IP"));
    new KeyFilter(KeySet::Address, DBEdit_Reseau_Entrant_IP, KeyFilter::Refusal::Silent);
    auto *maintenanceOnly = Named(new DbCheckBox(QStringLiteral("Paramétrage uniquement en maintenance"), reseau,
                                                 QStringLiteral("PARAMETRAG"), page),
                                  QStringLiteral("DBCheckBox_Reseau_Entrant_Autorise"));
    auto *incoming = RowsGroup(QStringLiteral(" Connexion entrante LAN/WAN GPRS "), page,
                               {{QStringLiteral("Autoriser une seule adresse IP :"), DBEdit_Reseau_Entrant_IP}});
    // The checkbox goes under the address row, inside the same group.
    incoming->layout()->addWidget(maintenanceOnly);

    auto *wifiName = Named(new DbEdit(reseau, QStringLiteral("RES_WIFI"), page), QStringLiteral("DBEdit_Reseau_Wifi"));
    wifiName->limitLength(ShortTextLength);
    DBEdit_Cle_Wifi = Named(new DbEdit(reseau, QStringLiteral("CLE_WIFI"), page), QStringLiteral("DBEdit_Cle_Wifi"));
    DBEdit_Cle_Wifi->limitLength(ShortTextLength);
    DBEdit_Cle_Wifi->setEchoMode(QLineEdit::Password);
    // The Wi-Fi mode is not bound to the table. setUp selects it from MODE_WIFI's code, and
    // storeOnClose writes the code back.
    ComboBox_Mode_Wifi = Named(new QComboBox(page), QStringLiteral("ComboBox_Mode_Wifi"));
    ComboBox_Mode_Wifi->addItems(WifiModeCaptions());
    // The ad hoc mode has no security key, so the key edit is disabled whenever that mode is
    // chosen.
    connect(ComboBox_Mode_Wifi, &QComboBox::currentIndexChanged, this,
            [this](int index) { DBEdit_Cle_Wifi->setEnabled(index != AdHocWifiMode); });
    auto *wifi =
        RowsGroup(QStringLiteral(" Réseau sans fil  (Wi-Fi 802.11b/g) "), page,
                  {{QStringLiteral("Nom du réseau sans fil"), wifiName},
                   {QStringLiteral("Clé de sécurisé WPA"), DBEdit_Cle_Wifi},
                   {QStringLiteral("Mode de connexion (Point à point ou Infrastructure)"), ComboBox_Mode_Wifi}});

    DBEdit_Encrypt = Named(new DbEdit(reseau, QStringLiteral("ENCRYPT"), page), QStringLiteral("DBEdit_Encrypt"));
    DBEdit_Encrypt->limitLength(ShortTextLength);
    DBEdit_Encrypt->setEchoMode(QLineEdit::Password);
    auto *encryption =
        Group(QStringLiteral(" Encryptage des paramétres centrale en LAN/WAN "), page,
              {Caption(QStringLiteral("Créer un mot de passe ou une phrase."), page),
               Caption(QStringLiteral("Exemple : Ma centrale est bien protégée"), page), DBEdit_Encrypt});

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(management);
    layout->addWidget(incoming);
    layout->addWidget(wifi);
    layout->addWidget(encryption);
    layout->addStretch();
    return page;
}

QWidget *TForm_reseau::destinationsPage()
{
    dbase::Table *dest = &m_bd.Table_dest_ip;
    auto *page = new QWidget(this);
    // The three modes store "S", "D" or "F" in MODE_TLS of the destination row shown.
    DBRadioGroup_Dest_Gen_Mode = Named(
        new DbRadioGroup(
            QStringLiteral(" Mode de transmission "),
            {QStringLiteral("DIGITAL XSIA-CID   "), QStringLiteral("DIGITAL QUILOR"), QStringLiteral("DIGITAL FTP")},
            {QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("F")}, dest, QStringLiteral("MODE_TLS"), page, 3),
        QStringLiteral("DBRadioGroup_Dest_Gen_Mode"));
    auto *address =
        Named(new DbEdit(dest, QStringLiteral("ADR_IP_TLS"), page), QStringLiteral("DBEdit_Dest_Gen_Adresse"));
    DBEdit_Dest_Gen_Port =
        Named(new DbEdit(dest, QStringLiteral("PORT_TLS"), page), QStringLiteral("DBEdit_Dest_Gen_Port"));
    new KeyFilter(KeySet::Digits, DBEdit_Dest_Gen_Port, KeyFilter::Refusal::Silent);
    auto *user = Named(new DbEdit(dest, QStringLiteral("UTIL_TLS"), page), QStringLiteral("DBEdit_Dest_Ftp_Util"));
    DBEdit_Dest_Ftp_Passe =
        Named(new DbEdit(dest, QStringLiteral("PASS_TLS"), page), QStringLiteral("DBEdit_Dest_Ftp_Passe"));
    DBEdit_Dest_Ftp_Passe->setEchoMode(QLineEdit::Password);
    GroupBox_Dest_FTP = Named(
        RowsGroup(QStringLiteral(" Paramétres protocole FTP "), page,
                  {{QStringLiteral("Utilisateur :"), user}, {QStringLiteral("Mot de passe :"), DBEdit_Dest_Ftp_Passe}}),
        QStringLiteral("GroupBox_Dest_FTP"));

    // The FTP settings follow the mode of the row shown.
    const auto applyMode = [this] { GroupBox_Dest_FTP->setEnabled(destText(QStringLiteral("MODE_TLS")) == "F"); };
    // The three connections keep the FTP group in step with the mode when the row moves, when the
    // table opens or closes, and when a field is edited. With the table closed, destText gives an
    // empty mode and the group is disabled.
    connect(dest, &dbase::Dataset::currentChanged, this, applyMode);
    connect(dest, &dbase::Dataset::activeChanged, this, applyMode);
    connect(dest, &dbase::Dataset::fieldChanged, this, applyMode);

    auto *transmission = new QGroupBox(QStringLiteral(" Transmission des événements vers : "), page);
    auto *transmissionLayout = new QVBoxLayout(transmission);
    transmissionLayout->addWidget(DBRadioGroup_Dest_Gen_Mode);
    auto *rows = new QFormLayout;
    rows->addRow(QStringLiteral("Adresse IP ou nom de domaine :"), address);
    rows->addRow(QStringLiteral("Port de connexion :"), DBEdit_Dest_Gen_Port);
    transmissionLayout->addLayout(rows);
    transmissionLayout->addWidget(GroupBox_Dest_FTP);

    // Tab 0 shows the first destination row and tab 1 the second. The tabs sit below the page.
    TabSet_Dest = Named(new QTabBar(page), QStringLiteral("TabSet_Dest"));
    TabSet_Dest->addTab(QStringLiteral("Destinataire &1"));
    TabSet_Dest->addTab(QStringLiteral("Destinataire &2"));
    TabSet_Dest->setShape(QTabBar::RoundedSouth);
    // The tab's index is the number of rows to step past the first row. TabSet_DestClick runs
    // inside RunCommand.
    connect(TabSet_Dest, &QTabBar::currentChanged, this,
            [this](int tab) { RunCommand([this, tab] { TabSet_DestClick(tab); }); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(transmission);
    layout->addStretch();
    layout->addWidget(TabSet_Dest);
    return page;
}

QWidget *TForm_reseau::messagingPage()
{
    dbase::Table *reseau = &m_bd.Table_reseau;
    dbase::Table *canal = &m_bd.Table_canal_ip;
    auto *page = new QWidget(this);

    // One line a channel: its number and event, and whether the event goes
    // to each messaging destination.
    auto *scroll = Named(new QScrollArea(page), QStringLiteral("DBGrid_Message_Ev"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The channels scroll in the height the other pages give the notebook:
    // a height of their own would grow the dialog once the page is shown.
    QSizePolicy scrolling = scroll->sizePolicy();
    // An ignored vertical policy lets the scroll area take whatever height the notebook has.
    scrolling.setVerticalPolicy(QSizePolicy::Ignored);
    scroll->setSizePolicy(scrolling);
    DBGrid_Message_Ev = scroll;
    auto *swallower = new KeySwallower(scroll);
    // The whole grid is rebuilt each time the channel table opens or closes. setWidget replaces
    // the previous grid, which the scroll area then deletes, along with its pick lists and their
    // connections.
    const auto fillGrid = [this, scroll, canal, swallower] {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->addWidget(new QLabel(QStringLiteral("NUM"), grid), 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("DESCRIPTIF"), grid), 0, 1);
        layout->addWidget(new QLabel(QStringLiteral("Dest. 1 "), grid), 0, 2);
        layout->addWidget(new QLabel(QStringLiteral("Dest. 2 "), grid), 0, 3);
        // A closed table gives only the header row. Otherwise grid row n shows record n, since the
        // header takes row 0.
        const int rows = canal->isActive() ? canal->recordCount() : 0;
        for (int row = 1; row <= rows; ++row) {
            layout->addWidget(ui::OutsideText(canal->displayTextAt(row, canal->fieldByName("NUM").position()), grid),
                              row, 0);
            layout->addWidget(
                ui::OutsideText(canal->displayTextAt(row, canal->fieldByName("DESCRIPTIF").position()), grid), row, 1);
            int column = 2;
            for (const QString &field : {QStringLiteral("DEST_1"), QStringLiteral("DEST_2")}) {
                // Each pick list is named after its column and record, so record 3 gets "DEST_1_3"
                // and "DEST_2_3".
                auto *pick = Named(new QComboBox(grid), QStringLiteral("%1_%2").arg(field).arg(row));
                pick->addItems({QStringLiteral("OUI"), QStringLiteral("NON")});
                // The stored text is trimmed and matched against OUI and NON. Any other value
                // gives index -1, and the pick shows empty until the user chooses.
                pick->setCurrentIndex(
                    int(pick->findText(canal->displayTextAt(row, canal->fieldByName(field).position()).trimmed())));
                pick->installEventFilter(swallower);
                // A user pick moves the table to its record, puts it in edit mode and writes the
                // chosen text. The record number is captured per pick, so moving the table
                // elsewhere meanwhile does no harm.
                connect(pick, &QComboBox::activated, this, [canal, row, field, pick] {
                    RunCommand([canal, row, field, pick] {
                        canal->moveTo(row);
                        canal->edit();
                        canal->fieldByName(field).setAsString(pick->currentText());
                    });
                });
                layout->addWidget(pick, row, column++);
            }
        }
        scroll->setWidget(grid);
        // The minimum width makes room for the grid, the vertical scroll bar and a small margin,
        // because horizontal scrolling is switched off.
        scroll->setMinimumWidth(grid->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    };
    // The grid is rebuilt only when the channel table opens or closes; other changes to the table
    // do not refresh it.
    connect(canal, &dbase::Dataset::activeChanged, this, fillGrid);

    const auto labelEdit = [&](const QString &name, const QString &field) {
        auto *edit = Named(new DbEdit(reseau, field, page), name);
        // The subject and sender identity edits take only the label key set.
        new KeyFilter(KeySet::Label, edit);
        return edit;
    };
    const auto plainEdit = [&](const QString &name, const QString &field) {
        return Named(new DbEdit(reseau, field, page), name);
    };
    const auto phoneEdit = [&](const QString &name, const QString &field) {
        auto *edit = Named(new DbEdit(reseau, field, page), name);
        // SMS numbers silently refuse keys outside the telephone set.
        new KeyFilter(KeySet::Telephone, edit, KeyFilter::Refusal::Silent);
        return edit;
    };
    auto *mailPassword = plainEdit(QStringLiteral("DBEdit_Message_Email_Passe"), QStringLiteral("PASS_MAIL"));
    mailPassword->setEchoMode(QLineEdit::Password);

    auto *events = new QGroupBox(QStringLiteral(" Identifiant, Evénements  "), page);
    auto *eventsLayout = new QVBoxLayout(events);
    eventsLayout->addWidget(scroll);
    auto *identity = new QFormLayout;
    identity->addRow(QStringLiteral("Objet du message"),
                     labelEdit(QStringLiteral("DBEdit_EV_Objet"), QStringLiteral("OBJET_MAIL")));
    identity->addRow(QStringLiteral("Identifiant expéditeur"),
                     labelEdit(QStringLiteral("DBEdit_EV_Identifiant"), QStringLiteral("UTIL_SMS")));
    eventsLayout->addLayout(identity);

    auto *email = RowsGroup(QStringLiteral(" Messagerie  Email, réseau LAN/WAN "), page,
                            {{QStringLiteral("Service mail"),
                              plainEdit(QStringLiteral("DBEdit_Message_Email_Service"), QStringLiteral("SERV_MAIL"))},
                             {QStringLiteral("Utilisateur"),
                              plainEdit(QStringLiteral("DBEdit_Message_Email_Util"), QStringLiteral("UTIL_MAIL"))},
                             {QStringLiteral("Mot de passe"), mailPassword},
                             {QStringLiteral("Email destinataire 1"),
                              plainEdit(QStringLiteral("DBEdit_EMail_Dest1"), QStringLiteral("DEST1_MAIL"))},
                             {QStringLiteral("Email destinataire 2"),
                              plainEdit(QStringLiteral("DBEdit_Email_Dest2"), QStringLiteral("DEST2_MAIL"))}});
    auto *sms = RowsGroup(QStringLiteral(" Messagerie SMS, réseau GSM "), page,
                          {{QStringLiteral("Téléphone dest. 1"),
                            phoneEdit(QStringLiteral("DBEdit_Sms_Dest1"), QStringLiteral("DEST1_SMS"))},
                           {QStringLiteral("Téléphone dest. 2"),
                            phoneEdit(QStringLiteral("DBEdit_Sms_Dest2"), QStringLiteral("DEST2_SMS"))}});

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(events);
    layout->addWidget(Group(QStringLiteral(" Coordonnées messageries "), page, {email, sms}));
    return page;
}

QWidget *TForm_reseau::linkTestPage()
{
    auto *page = new QWidget(this);
    // These edits are plain line edits, not bound to a table. setUp fills them from the first two
    // destination rows, and storeOnClose writes back what changed. A length of 0 would mean no
    // limit, though every call here passes one.
    const auto edit = [&](const QString &name, int length, bool digits) {
        auto *line = Named(new QLineEdit(page), name);
        if (length > 0)
            line->setMaxLength(length);
        if (digits)
            new KeyFilter(KeySet::Digits, line, KeyFilter::Refusal::Silent);
        return line;
    };
    const QString allowCommands = QStringLiteral("Autoriser les commandes du PC de sécurité");
    // The test address may be a name: the column's width is its only limit.
    Edit_Test_LanIP = edit(QStringLiteral("Edit_Test_LanIP"), ShortTextLength, false);
    Edit_Test_LanPort = edit(QStringLiteral("Edit_Test_LanPort"), PortLength, true);
    // A customer code takes four digits at most.
    Edit_Test_LanClient = edit(QStringLiteral("Edit_Test_LanClient"), CustomerCodeLength, true);
    CheckBox_Test_LanCmdes = Named(new QCheckBox(allowCommands, page), QStringLiteral("CheckBox_Test_LanCmdes"));
    Edit_Test_GprsIP = edit(QStringLiteral("Edit_Test_GprsIP"), ShortTextLength, false);
    Edit_Test_GprsPort = edit(QStringLiteral("Edit_Test_GprsPort"), PortLength, true);
    Edit_Test_GprsClient = edit(QStringLiteral("Edit_Test_GprsClient"), CustomerCodeLength, true);
    CheckBox_Test_GprsCmdes = Named(new QCheckBox(allowCommands, page), QStringLiteral("CheckBox_Test_GprsCmdes"));

    // Each network's test group stacks the address, port and customer code rows, with the commands
    // checkbox below them.
    const auto group = [&](const QString &caption, QLineEdit *address, QLineEdit *port, QLineEdit *client,
                           QCheckBox *commands) {
        auto *box = RowsGroup(caption, page,
                              {{QStringLiteral("Adresse IP :"), address},
                               {QStringLiteral("Port connexion :"), port},
                               {QStringLiteral("Code client :"), client}});
        box->layout()->addWidget(commands);
        return box;
    };
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group(QStringLiteral(" Réseau LAN/WAN "), Edit_Test_LanIP, Edit_Test_LanPort, Edit_Test_LanClient,
                            CheckBox_Test_LanCmdes));
    layout->addWidget(group(QStringLiteral(" Réseau GPRS "), Edit_Test_GprsIP, Edit_Test_GprsPort, Edit_Test_GprsClient,
                            CheckBox_Test_GprsCmdes));
    layout->addStretch();
    return page;
}

QWidget *TForm_reseau::monitoringPage()
{
    auto *page = new QWidget(this);
    Edit_Monit_AdrIP = Named(new QLineEdit(page), QStringLiteral("Edit_Monit_AdrIP"));
    Edit_Monit_AdrIP->setMaxLength(ShortTextLength);
    Edit_Monit_Port = Named(new QLineEdit(page), QStringLiteral("Edit_Monit_Port"));
    Edit_Monit_Port->setMaxLength(PortLength);
    new KeyFilter(KeySet::Digits, Edit_Monit_Port, KeyFilter::Refusal::Silent);
    Edit_Monit_Client = Named(new QLineEdit(page), QStringLiteral("Edit_Monit_Client"));
    Edit_Monit_Client->setMaxLength(CustomerCodeLength);
    new KeyFilter(KeySet::Digits, Edit_Monit_Client, KeyFilter::Refusal::Silent);

    RadioGroup_Monit_mode =
        Named(new QGroupBox(QStringLiteral(" Mode de connexion "), page), QStringLiteral("RadioGroup_Monit_mode"));
    auto *modes = new QHBoxLayout(RadioGroup_Monit_mode);
    // Button ids 0 to 2 follow the captions' order. setUp checks button int(mode) and storeOnClose
    // reads checkedId back as a mode, so the ids must match MonitoringSettings::Mode.
    m_monitoringModes = new QButtonGroup(RadioGroup_Monit_mode);
    const QStringList captions{QStringLiteral("Non utilisé"), QStringLiteral("Individuel"),
                               QStringLiteral("Multi-Sites")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions.at(i), RadioGroup_Monit_mode);
        m_monitoringModes->addButton(button, i);
        modes->addWidget(button);
    }
    // Only user clicks re-apply the mode; setUp calls applyMonitoringMode itself after checking
    // the stored mode.
    connect(m_monitoringModes, &QButtonGroup::idClicked, this, &TForm_reseau::applyMonitoringMode);

    auto *layout = new QVBoxLayout(page);
    // The mode group takes an empty label, so it lines up with the edits in the form.
    layout->addWidget(RowsGroup(QStringLiteral("Réseau LAN/WAN "), page,
                                {{QStringLiteral("Adresse IP :"), Edit_Monit_AdrIP},
                                 {QString(), RadioGroup_Monit_mode},
                                 {QStringLiteral("Port de connexion :"), Edit_Monit_Port},
                                 {QStringLiteral("Code site :"), Edit_Monit_Client}}));
    layout->addStretch();
    return page;
}

QWidget *TForm_reseau::portalPage()
{
    dbase::Table *reseau = &m_bd.Table_reseau;
    auto *page = new QWidget(this);
    GroupBox_Ddns_Maj = Named(new QGroupBox(QStringLiteral(" Service adresses IP dynamiques "), page),
                              QStringLiteral("GroupBox_Ddns_Maj"));
    // "Aucun" means no provider, and applyProvider compares the stored DDNS value against that
    // same text.
    auto *provider = Named(new DbComboBox({NoProvider, QStringLiteral("portail.quilor.fr")}, reseau,
                                          QStringLiteral("DDNS"), GroupBox_Ddns_Maj),
                           QStringLiteral("DBComboBox_Ddns_Maj_Fai"));
    auto *host = Named(new DbEdit(reseau, QStringLiteral("NOM_DDNS"), GroupBox_Ddns_Maj),
                       QStringLiteral("DBEdit_Ddns_Maj_Hote"));
    auto *user = Named(new DbEdit(reseau, QStringLiteral("UTIL_DDNS"), GroupBox_Ddns_Maj),
                       QStringLiteral("DBEdit_Ddns_Maj_Util"));
    auto *password = Named(new DbEdit(reseau, QStringLiteral("PASS_DDNS"), GroupBox_Ddns_Maj),
                           QStringLiteral("DBEdit_Ddns_Maj_Passe"));
    password->setEchoMode(QLineEdit::Password);
    auto *clock =
        Named(new DbCheckBox(QStringLiteral("Autoriser mise à l'heure de la centrale toutes les 10 minutes environ."),
                             reseau, QStringLiteral("MAJ_TIME"), GroupBox_Ddns_Maj),
              QStringLiteral("DBCheckBox_Ddns_Heure"));
    auto *rows = Rows(GroupBox_Ddns_Maj, {{QStringLiteral("Fournisseur de service :"), provider},
                                          {QStringLiteral("Nom d'hôte ou de site :"), host},
                                          {QStringLiteral("Nom d'utilisateur :"), user},
                                          {QStringLiteral("Mot de passe :"), password}});
    rows->addRow(clock);
    // Shown, never changed here.
    GroupBox_Ddns_Maj->setEnabled(false);
    // The provider-dependent controls follow the network row whenever it becomes current.
    connect(reseau, &dbase::Dataset::currentChanged, this, &TForm_reseau::applyProvider);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox_Ddns_Maj);
    layout->addStretch();
    return page;
}

void TForm_reseau::setUp()
{
    for (dbase::Table *table : {&m_bd.Table_reseau, &m_bd.Table_dest_ip, &m_bd.Table_canal_ip}) {
        // Each table is closed before its directory is set, so a change of site takes effect when
        // the table reopens.
        table->close();
        table->setDatabaseName(SiteDir);
        table->open();
    }
    dbase::Table &reseau = m_bd.Table_reseau;
    // The network table is read from its first row, the one every bound control and storeOnClose
    // use.
    reseau.first();

    // An unreadable DHCP code leaves the radio buttons as they were. shownAddressMode then gives
    // nothing to compare, and storeOnClose keeps the stored code unless the user chooses a mode.
    if (const std::optional<AddressMode> mode = AddressModeFromCode(reseau.fieldByName("DHCP").asString())) {
        (mode->dhcpAddress ? RadioButton_Dhcp_oui : RadioButton_Dhcp_non)->setChecked(true);
        applyAddressMode();
        // The DNS choice is read from the code only with a DHCP address. A fixed address has
        // already forced manual DNS through applyAddressMode.
        if (mode->dhcpAddress) {
            (mode->dhcpDns ? RadioButton_DhcpDns_oui : RadioButton_DhcpDns_non)->setChecked(true);
            applyDnsMode();
        }
    }
    // What storeOnClose compares against, so an unchanged address mode never rewrites DHCP.
    m_shownAddressMode = shownAddressMode();
    const int wifi = WifiModeIndex(reseau.fieldByName("MODE_WIFI").asString());
    // A negative index leaves the combo empty, and storeOnClose then keeps MODE_WIFI as stored.
    ComboBox_Mode_Wifi->setCurrentIndex(wifi);
    // Applied directly, because setCurrentIndex emits nothing when the index does not change.
    DBEdit_Cle_Wifi->setEnabled(wifi != AdHocWifiMode);
    // Applied directly, since reopening may not report a current row change.
    applyProvider();

    dbase::Table &dest = m_bd.Table_dest_ip;
    m_loadedTexts.clear();
    m_loadedChecks.clear();
    const auto load = [&](QLineEdit *edit, const QString &field) {
        const QString text = destText(field);
        // Shown whole, as stored, however long the central made it.
        edit->setMaxLength(std::max(edit->maxLength(), int(text.size())));
        // For example, a 40-character stored address in an edit limited to 32 raises the limit to
        // 40 and shows it whole. The raised limit stays for later loads.
        edit->setText(text);
        // The loaded text is what storeOnClose compares against; an edit left as loaded writes
        // nothing.
        m_loadedTexts.insert(edit, text);
    };
    const auto loadTest = [&](QLineEdit *address, QLineEdit *port, QLineEdit *client, QCheckBox *commands) {
        load(address, QStringLiteral("ADR_T_TLS"));
        load(port, QStringLiteral("PORT_T_TLS"));
        load(client, QStringLiteral("CODE_T_TLS"));
        commands->setChecked(destText(QStringLiteral("CMDE_T_TLS")) == "O");
        m_loadedChecks.insert(commands, commands->isChecked());
    };
    // Row 1 holds the LAN test and the monitoring address. Row 2 holds the GPRS test, and its
    // MONITORING column packs the monitoring mode, port and site code.
    dest.first();
    loadTest(Edit_Test_LanIP, Edit_Test_LanPort, Edit_Test_LanClient, CheckBox_Test_LanCmdes);
    load(Edit_Monit_AdrIP, QStringLiteral("MONITORING"));
    dest.next();
    loadTest(Edit_Test_GprsIP, Edit_Test_GprsPort, Edit_Test_GprsClient, CheckBox_Test_GprsCmdes);
    const MonitoringSettings monitoring = ParseMonitoring(destText(QStringLiteral("MONITORING")));
    m_monitoringModes->button(int(monitoring.mode))->setChecked(true);
    Edit_Monit_Port->setText(monitoring.port);
    Edit_Monit_Client->setText(monitoring.siteCode);
    // The parsed settings are formatted back, so storeOnClose compares like with like and an
    // untouched page rewrites nothing.
    m_shownMonitoring = FormatMonitoring(monitoring);
    // Back on row 1, the first destination is shown after loading.
    dest.first();
    applyMonitoringMode();
    // Run after every edit is filled, so the checks treat all loaded values as shown.
    rememberShownTexts();
}

void TForm_reseau::storeOnClose()
{
    // What the user left as the form showed it keeps its stored text, a
    // value the central holds outside the form's choices included.
    dbase::Table &reseau = m_bd.Table_reseau;
    reseau.edit();
    // Written only when a mode is chosen; an empty combo leaves the stored code in place.
    if (ComboBox_Mode_Wifi->currentIndex() >= 0)
        reseau.fieldByName("MODE_WIFI").setAsString(WifiModeCode(ComboBox_Mode_Wifi->currentIndex()));
    // DHCP is written only when the radio buttons show a mode and it differs from the one loaded.
    if (const std::optional<AddressMode> mode = shownAddressMode(); mode && mode != m_shownAddressMode)
        reseau.fieldByName("DHCP").setAsString(AddressModeCode(*mode));
    reseau.post();

    dbase::Table &dest = m_bd.Table_dest_ip;
    const auto setChanged = [&](const QString &field, const QLineEdit *edit) {
        // An edit left as loaded writes nothing, so its stored text stays byte for byte.
        if (edit->text() == m_loadedTexts.value(edit))
            return;
        try {
            dest.fieldByName(field).setAsString(edit->text());
        } catch (const dbase::BadCharacterError &error) {
            // A character the column refuses becomes a user error that names the edit's caption.
            // The row is then left in edit mode.
            throw UserError(error.messageFor(CaptionOf(edit)));
        }
    };
    // Each call edits and posts the current destination row, so the caller must position the table
    // first.
    const auto saveTest = [&](QLineEdit *address, QLineEdit *port, QLineEdit *client, QCheckBox *commands) {
        dest.edit();
        setChanged(QStringLiteral("ADR_T_TLS"), address);
        setChanged(QStringLiteral("PORT_T_TLS"), port);
        setChanged(QStringLiteral("CODE_T_TLS"), client);
        if (commands->isChecked() != m_loadedChecks.value(commands))
            dest.fieldByName(QStringLiteral("CMDE_T_TLS"))
                .setAsString(commands->isChecked() ? QStringLiteral("O") : QStringLiteral("N"));
        dest.post();
    };
    // Row 1 gets the LAN test values and then its monitoring address; row 2 gets the GPRS test
    // values and the packed monitoring settings.
    dest.first();
    saveTest(Edit_Test_LanIP, Edit_Test_LanPort, Edit_Test_LanClient, CheckBox_Test_LanCmdes);
    dest.edit();
    setChanged(QStringLiteral("MONITORING"), Edit_Monit_AdrIP);
    dest.post();
    dest.next();
    saveTest(Edit_Test_GprsIP, Edit_Test_GprsPort, Edit_Test_GprsClient, CheckBox_Test_GprsCmdes);
    // With no mode checked, checkedId is -1, and the max makes it mode 0, the first caption, "Non
    // utilisé".
    const QString monitoring = FormatMonitoring({MonitoringSettings::Mode(std::max(0, m_monitoringModes->checkedId())),
                                                 Edit_Monit_Port->text(), Edit_Monit_Client->text()});
    if (monitoring != m_shownMonitoring) {
        dest.edit();
        dest.fieldByName(QStringLiteral("MONITORING")).setAsString(monitoring);
        dest.post();
    }
}

std::optional<AddressMode> TForm_reseau::shownAddressMode() const
{
    // A fixed address always means a manual DNS server, whatever the DNS buttons show.
    if (RadioButton_Dhcp_non->isChecked())
        return AddressMode{false, false};
    if (RadioButton_Dhcp_oui->isChecked())
        return AddressMode{true, RadioButton_DhcpDns_oui->isChecked()};
    // Neither address button is checked, for example after an unreadable stored code, so there is
    // no mode to store.
    return std::nullopt;
}

void TForm_reseau::applyAddressMode()
{
    const bool dhcp = RadioButton_Dhcp_oui->isChecked();
    // Choosing DHCP resets DNS to automatic, so an earlier manual DNS choice must be made again.
    if (dhcp) {
        RadioButton_DhcpDns_oui->setEnabled(true);
        RadioButton_DhcpDns_oui->setChecked(true);
        RadioButton_DhcpDns_non->setEnabled(true);
    } else {
        // A fixed address always goes with a given DNS server.
        RadioButton_DhcpDns_non->setChecked(true);
        RadioButton_DhcpDns_oui->setEnabled(false);
        RadioButton_DhcpDns_non->setEnabled(false);
    }
    // Fixed-address fields are editable only without DHCP. With DHCP the DNS edit is disabled,
    // matching the automatic DNS just checked.
    GroupBox_Reseau_Adresse_Ip->setEnabled(!dhcp);
    DBEdit_Reseau_Dns->setEnabled(!dhcp);
}

void TForm_reseau::applyDnsMode()
{
    // The DNS edit is enabled exactly while manual DNS is checked.
    DBEdit_Reseau_Dns->setEnabled(RadioButton_DhcpDns_non->isChecked());
}

void TForm_reseau::applyMonitoringMode()
{
    // Only the multi-site mode uses the monitoring address edit.
    Edit_Monit_AdrIP->setEnabled(m_monitoringModes->checkedId() == int(MonitoringSettings::Mode::MultiSite));
}

void TForm_reseau::applyProvider()
{
    dbase::Table &reseau = m_bd.Table_reseau;
    // A closed network table counts as no provider.
    const bool provider = reseau.isActive() && reseau.fieldByName("DDNS").asString() != NoProvider;
    for (const QString &name : {QStringLiteral("DBEdit_Ddns_Maj_Hote"), QStringLiteral("DBEdit_Ddns_Maj_Util"),
                                QStringLiteral("DBEdit_Ddns_Maj_Passe"), QStringLiteral("DBCheckBox_Ddns_Heure")})
        findChild<QWidget *>(name)->setEnabled(provider);
}

void TForm_reseau::TabSet_DestClick(int tab)
{
    dbase::Table &dest = m_bd.Table_dest_ip;
    // With the table closed there is no row to move, and the tab simply changes.
    if (!dest.isActive())
        return;
    // The row left keeps only values that pass their checks, and a row that
    // cannot be saved stays shown with its own tab, so that no edit goes to
    // another destination than the tab says.
    const auto keepRowShown = [&] {
        // The blocker stops the reset from emitting currentChanged and re-entering this method.
        // recNo counts from 1, so row 2 maps back to tab 1.
        const QSignalBlocker blocker(TabSet_Dest);
        TabSet_Dest->setCurrentIndex(dest.recNo() - 1);
    };
    // A field that fails its check keeps the row and its tab.
    if (!checkFields()) {
        keepRowShown();
        return;
    }
    try {
        // If leaving the row throws, the tab is put back on the row still shown and the error goes
        // on to the caller.
        dest.first();
    } catch (...) {
        keepRowShown();
        throw;
    }
    // Tab n is reached by n steps from the first row, so tab 1 shows row 2.
    for (int i = 0; i < tab; ++i)
        dest.next();
    // The new row's texts become the shown values, so the checks compare against that row rather
    // than the one left.
    rememberShownTexts();
}

// A value is refused only once the user has changed it: one stored out of
// range (by another program, or an older release) must not hold in the form
// a user who only looked; it stays as it was stored.
void TForm_reseau::checkAddress(QLineEdit *edit)
{
    addFieldCheck(edit, [this, edit] {
        // An empty text passes, and so does a text left as shown. Anything else must be a dotted
        // quad, and an empty returned text means no problem.
        return leftAsShown(edit) || edit->text().isEmpty() || IsDottedQuad(edit->text()) ? QString() : AddressProblem;
    });
}

void TForm_reseau::checkPort(QLineEdit *edit)
{
    addFieldCheck(edit, [this, edit] {
        // The same rule as addresses, but the text must be a port number; the message gives the
        // range 1 to 65535.
        return leftAsShown(edit) || edit->text().isEmpty() || IsPortNumber(edit->text()) ? QString() : PortProblem;
    });
}

bool TForm_reseau::leftAsShown(const QLineEdit *edit) const
{
    const auto shown = m_shownTexts.constFind(edit);
    // An edit never remembered counts as changed, so its checks always apply.
    return shown != m_shownTexts.cend() && *shown == edit->text();
}

void TForm_reseau::rememberShownTexts()
{
    m_shownTexts.clear();
    // Every line edit below the form is remembered, bound or not, as its text stands now.
    for (const QLineEdit *edit : findChildren<QLineEdit *>())
        m_shownTexts.insert(edit, edit->text());
}

QString TForm_reseau::destText(const QString &field) const
{
    const dbase::Table &dest = m_bd.Table_dest_ip;
    // With the table closed, or no current row, the result is an empty text. Callers comparing
    // against a code such as "F" or "O" then take the unset case.
    return dest.isActive() && dest.recNo() > 0 ? m_bd.Table_dest_ip.fieldByName(field).asString() : QString();
}
