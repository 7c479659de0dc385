/*
 * Edits the open site's IP connection row (ADR_IP.DBF) through data-bound controls. The
 * constructor reopens Table_adr_ip on SiteDir, moves to its first row and puts it in edit, and
 * formClose posts and closes it. The connection radio group decides, through TcpIpEnablingFor,
 * which entry groups are enabled. Two service buttons run the dynamic-address dialog for WAN or
 * GPRS: they copy that network's account fields in, copy them back when the profile box is ticked,
 * then store an address and port only after checking them. The encryption button does the same
 * round trip for the key and the flag.
 */
#include "link/forms/form_tcpip.h"

#include "link/dynamic_address.h"
#include "link/forms/form_encrypt.h"
#include "link/forms/form_serv_ip.h"
#include "link/ip_address.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The codes stored in CONNEXION, IP_DYNAMIQ and VAL_ENCRYP. FromSettings and Plain share the
// letter "N" but belong to different fields.
const QString Lan = QStringLiteral("L");
const QString Wan = QStringLiteral("W");
const QString FromSettings = QStringLiteral("N");
const QString Enciphered = QStringLiteral("O");
const QString Plain = QStringLiteral("N");

// Shown when the answer fails either check. By then the profile fields may already have been
// written.
const QString InvalidServiceAnswer = QStringLiteral(
    "Réponse du service non valable : l'adresse IP ou le port reçu est incorrect. Rien n'a été modifié.");

// A framed group of labelled entries.
QGroupBox *EntryGroup(const QString &caption, QWidget *parent, const QList<std::pair<QString, QWidget *>> &rows)
{
    auto *group = new QGroupBox(caption, parent);
    auto *layout = new QFormLayout(group);
    for (const auto &[label, entry] : rows)
        layout->addRow(label, entry);
    return group;
}

} // namespace

TForm_TCPIP *Form_TCPIP = nullptr;

// Any CONNEXION value other than Lan or Wan counts as GPRS, and any IP_DYNAMIQ value other than
// FromSettings counts as the service. For example, ("W", "O") enables only dynamicGroup and
// wanService, and ("G", "N") enables only gprs. Lan ignores the second code and enables lan alone.
TcpIpEnabling TcpIpEnablingFor(const QString &connexion, const QString &dynamique)
{
    TcpIpEnabling enabling;
    if (connexion == Lan) {
        enabling.lan = true;
        return enabling;
    }
    const bool wan = connexion == Wan;
    if (dynamique == FromSettings) {
        enabling.wan = wan;
        enabling.gprs = !wan;
    } else {
        enabling.dynamicGroup = true;
        enabling.wanService = wan;
        enabling.gprsService = !wan;
    }
    return enabling;
}

TForm_TCPIP::TForm_TCPIP(QWidget *owner, TSite_Bd &bd)
    : ui::ModalForm(owner)
    , m_bd(bd)
{
    setWindowTitle(QStringLiteral("Propriétés réseau TCP/IP"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    // Every data-bound control below reads and writes this one table.
    dbase::Table *table = &m_bd.Table_adr_ip;

    DBRadioGroup_Connexion =
        ui::Named(new ui::DbRadioGroup(QStringLiteral(" Utiliser réseau de connexion "),
                                       {QStringLiteral("Réseau local LAN"), QStringLiteral("Réseau public WAN"),
                                        QStringLiteral("Réseau public GPRS")},
                                       {Lan, Wan, QStringLiteral("G")}, table, QStringLiteral("CONNEXION"), this),
                  QStringLiteral("DBRadioGroup_Connexion"));
    DBRadioGroup_Dynamique = ui::Named(
        new ui::DbRadioGroup(QStringLiteral(" Utiliser IP externe WAN/GPRS "),
                             {QStringLiteral("du Paramétrage TCP/IP"), QStringLiteral("du Service IP dynamique")},
                             {FromSettings, QStringLiteral("O")}, table, QStringLiteral("IP_DYNAMIQ"), this),
        QStringLiteral("DBRadioGroup_Dynamique"));
    DBRadioGroup_Dynamique->setEnabled(false);

    // Makes an entry bound to `field`. When a key set is given, a KeyFilter silently refuses other
    // keys; the WAN and GPRS addresses take no filter.
    const auto edit = [&](const QString &name, const QString &field, std::optional<ui::KeySet> keys) {
        auto *entry = ui::Named(new ui::DbEdit(table, field, this), name);
        if (keys)
            new ui::KeyFilter(*keys, entry, ui::KeyFilter::Refusal::Silent);
        return entry;
    };
    DBEdit_IP_Lan = edit(QStringLiteral("DBEdit_IP_Lan"), QStringLiteral("IP_LOCAL"), ui::KeySet::Address);
    // The LAN and WAN port entries are both bound to PORT_EXT.
    DBEdit_Port_Lan = edit(QStringLiteral("DBEdit_Port_Lan"), QStringLiteral("PORT_EXT"), ui::KeySet::Digits);
    DBEdit_IP_Wan = edit(QStringLiteral("DBEdit_IP_Wan"), QStringLiteral("ADR_EXT"), std::nullopt);
    DBEdit_Port_Wan = edit(QStringLiteral("DBEdit_Port_Wan"), QStringLiteral("PORT_EXT"), ui::KeySet::Digits);
    DBEdit_IP_Gprs = edit(QStringLiteral("DBEdit_IP_Gprs"), QStringLiteral("ADR_GPRS"), std::nullopt);
    DBEdit_Port_Gprs = edit(QStringLiteral("DBEdit_Port_Gprs"), QStringLiteral("PORT_GPRS"), ui::KeySet::Digits);

    GroupBox_Lan = ui::Named(EntryGroup(QStringLiteral(" Paramétres IP réseau local LAN "), this,
                                        {{QStringLiteral("Adresse IP réseau local"), DBEdit_IP_Lan},
                                         {QStringLiteral("Port réseau local-public"), DBEdit_Port_Lan}}),
                             QStringLiteral("GroupBox_Lan"));
    GroupBox_Wan = ui::Named(EntryGroup(QStringLiteral("Paramétres IP réseau public WAN "), this,
                                        {{QStringLiteral("Adresse IP réseau public"), DBEdit_IP_Wan},
                                         {QStringLiteral("Port réseau local-public"), DBEdit_Port_Wan}}),
                             QStringLiteral("GroupBox_Wan"));
    GroupBox_Gprs = ui::Named(EntryGroup(QStringLiteral(" Paramétres IP réseau public GPRS"), this,
                                         {{QStringLiteral("Adresse IP réseau GPRS"), DBEdit_IP_Gprs},
                                          {QStringLiteral("Port réseau GPRS"), DBEdit_Port_Gprs}}),
                              QStringLiteral("GroupBox_Gprs"));

    BitBtn_Wan_Dynam =
        ui::Named(new QPushButton(QStringLiteral("Adresse carte réseau"), this), QStringLiteral("BitBtn_Wan_Dynam"));
    BitBtn_Gprs_Dynam =
        ui::Named(new QPushButton(QStringLiteral("Adresse réseau GPRS"), this), QStringLiteral("BitBtn_Gprs_Dynam"));
    GroupBox_Choix_Dynamiq = ui::Named(ui::Group(QStringLiteral(" Service IP dynamique "), this,
                                                 {BitBtn_Wan_Dynam, BitBtn_Gprs_Dynam}, Qt::Horizontal),
                                       QStringLiteral("GroupBox_Choix_Dynamiq"));
    BitBtn_Encryptag =
        ui::Named(new QPushButton(QStringLiteral("Encryptage paramétres"), this), QStringLiteral("BitBtn_Encryptag"));
    BitBtn_Ok = ui::Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("BitBtn_Ok"));

    auto *radios = new QHBoxLayout;
    radios->addWidget(DBRadioGroup_Connexion);
    radios->addWidget(DBRadioGroup_Dynamique);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addWidget(GroupBox_Lan);
    layout->addWidget(GroupBox_Wan);
    layout->addWidget(GroupBox_Gprs);
    layout->addWidget(GroupBox_Choix_Dynamiq);
    layout->addLayout(ui::ButtonRow({BitBtn_Encryptag, BitBtn_Ok}));

    // A sub-dialog that cannot be made leaves its button without effect.
    try {
        m_service = new TForm_Serv_IP(this);
        m_encrypt = new TForm_Encrypt(this);
    } catch (...) {
        ui::Beep();
    }

    // Only a click on the connection radio group recomputes the enabling; the address-source group
    // was disabled above.
    connect(DBRadioGroup_Connexion->buttons(), &QButtonGroup::idClicked, this, &TForm_TCPIP::applyEnabling);
    connect(BitBtn_Encryptag, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { BitBtn_EncryptagClick(); }); });
    // Each service button names its network's account fields and the entries that take the answer.
    // RunCommand wraps the click.
    connect(BitBtn_Wan_Dynam, &QPushButton::clicked, this, [this] {
        ui::RunCommand([this] {
            runService({QStringLiteral("UTIL_EXT"), QStringLiteral("PASS_EXT"), QStringLiteral("SITE_EXT"),
                        DBEdit_IP_Wan, DBEdit_Port_Wan});
        });
    });
    connect(BitBtn_Gprs_Dynam, &QPushButton::clicked, this, [this] {
        ui::RunCommand([this] {
            runService({QStringLiteral("UTIL_GPRS"), QStringLiteral("PASS_GPRS"), QStringLiteral("SITE_GPRS"),
                        DBEdit_IP_Gprs, DBEdit_Port_Gprs});
        });
    });
    connect(BitBtn_Ok, &QPushButton::clicked, this, &QDialog::reject);

    // Reopens the table on the site directory so it points at the open site, then holds its first
    // row in edit. applyEnabling comes last because it reads CONNEXION and IP_DYNAMIQ from that
    // row.
    table->close();
    table->setDatabaseName(SiteDir);
    table->open();
    table->first();
    table->edit();
    applyEnabling();
}

TForm_TCPIP::~TForm_TCPIP()
{
    // Closes the table again whichever way the dialog ended; formClose or mayCloseUnsaved may
    // already have closed it.
    m_bd.Table_adr_ip.close();
}

void TForm_TCPIP::formClose()
{
    dbase::Table &table = m_bd.Table_adr_ip;
    // Only a pending edit or insert is posted; in browse state there is nothing to write.
    if (table.state() == dbase::Dataset::State::Edit || table.state() == dbase::Dataset::State::Insert)
        table.post();
    table.close();
}

// ADR_IP.DBF cannot be written: the user may leave without the changes
// rather than be held by the same error at every try.
bool TForm_TCPIP::mayCloseUnsaved()
{
    // When the user declines, the dialog stays open with the edit still pending. When they agree,
    // the table is closed without a post.
    if (!ConfirmCloseUnsaved())
        return false;
    m_bd.Table_adr_ip.close();
    return true;
}

void TForm_TCPIP::applyEnabling()
{
    // Reads the codes from the row, not from the radio buttons, so the enabling follows whatever
    // the table holds.
    const TcpIpEnabling enabling =
        TcpIpEnablingFor(text(QStringLiteral("CONNEXION")), text(QStringLiteral("IP_DYNAMIQ")));
    GroupBox_Lan->setEnabled(enabling.lan);
    GroupBox_Wan->setEnabled(enabling.wan);
    GroupBox_Gprs->setEnabled(enabling.gprs);
    GroupBox_Choix_Dynamiq->setEnabled(enabling.dynamicGroup);
    BitBtn_Wan_Dynam->setEnabled(enabling.wanService);
    BitBtn_Gprs_Dynam->setEnabled(enabling.gprsService);
}

void TForm_TCPIP::BitBtn_EncryptagClick()
{
    if (!m_encrypt)
        return;
    // The key and the flag go in, and come back whichever way the encryption dialog was closed. A
    // checked box stores Enciphered and an unchecked one stores Plain.
    m_encrypt->Edit_Cle_Encrypt->setText(text(QStringLiteral("CLE_ENCRYP")));
    m_encrypt->CheckBox_Encrypt->setChecked(text(QStringLiteral("VAL_ENCRYP")) == Enciphered);
    m_encrypt->exec();
    setText(QStringLiteral("CLE_ENCRYP"), m_encrypt->Edit_Cle_Encrypt->text());
    setText(QStringLiteral("VAL_ENCRYP"), m_encrypt->CheckBox_Encrypt->isChecked() ? Enciphered : Plain);
}

void TForm_TCPIP::runService(const ServiceNetwork &network)
{
    if (!m_service)
        return;
    TForm_Serv_IP &service = *m_service;
    // The message and the profile box are reset on each run, so a tick from an earlier run is
    // never taken again.
    service.Label_Message->clear();
    service.CheckBox_Profil->setChecked(false);
    service.Edit_Service->setText(text(QStringLiteral("SERV_DDNS")));
    service.Edit_Utilisateur->setText(text(network.user));
    service.Edit_Passe->setText(text(network.password));
    service.Edit_Site->setText(text(network.site));
    service.exec();

    // The account fields are written back only when the profile box is ticked, and before the
    // answer is checked, so they are kept even when the answer is refused.
    if (service.CheckBox_Profil->isChecked()) {
        setText(QStringLiteral("SERV_DDNS"), service.Edit_Service->text());
        setText(network.user, service.Edit_Utilisateur->text());
        setText(network.password, service.Edit_Passe->text());
        setText(network.site, service.Edit_Site->text());
    }
    // An empty answer means no good reply came, so the entries keep their values.
    const QByteArray answer = service.serviceAnswer();
    if (answer.isEmpty())
        return;
    // What the service says is checked before anything of it is stored.
    const QString body = QString::fromLatin1(answer);
    const QString address = ParseServiceAddress(body).trimmed();
    const QString port = ParseServicePort(body).trimmed();
    if (!IsDottedQuad(address) || !IsPortNumber(port)) {
        ui::ErrorBox(InvalidServiceAnswer, nullptr);
        return;
    }
    // The checked values go into the network's own entries, either the WAN pair or the GPRS pair.
    network.address->setText(address);
    network.port->setText(port);
}

QString TForm_TCPIP::text(const QString &field) const
{
    // Reads a field of the current row as text.
    return m_bd.Table_adr_ip.fieldByName(field).asString();
}

void TForm_TCPIP::setText(const QString &field, const QString &value)
{
    dbase::Table &table = m_bd.Table_adr_ip;
    // Puts the row back in edit when it is browsing, so a write after a sub-dialog still lands in
    // the pending change that formClose posts.
    if (table.state() == dbase::Dataset::State::Browse)
        table.edit();
    table.fieldByName(field).setAsString(value);
}

void RunTcpIpSettings(TSite_Bd &bd)
{
    // Runs the dialog through the global Form_TCPIP pointer, with the given site database.
    ui::RunModalForm(Form_TCPIP, bd);
}
