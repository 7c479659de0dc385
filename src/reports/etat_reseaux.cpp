/*
 * Builds the network module report from Table_reseau, Table_dest_ip and Table_canal_ip. The
 * constructor lays out four bands in order: a first detail band with addresses, security, Wi-Fi
 * and the two IP destinations; a 5-high separator; a messaging band that starts a new page and
 * holds a twelve-line routing table; and a link test and monitoring band bound to the destinations
 * table. Fields bound to a dataset are filled by the engine. The QRLabel_Valeur_ texts and the
 * routing cells are set by name in QuickRepBeforePrint, which first opens all three tables;
 * QuickRepAfterPrint closes them. setText throws for any name the constructor did not create, so
 * the names used in both places must match.
 */
#include "reports/etat_reseaux.h"

#include "config/transmission/network_values.h"
#include "reports/report_sheet.h"

using namespace reports;

namespace {

// Tall enough for a long value wrapped on two lines at the smallest size.
constexpr double Line = 5.5;
// The label is HeadingHeight - 1 tall, which leaves a 1 gap under each heading.
constexpr double HeadingHeight = 7;
// The caption starts at x 4 and is 78 wide, so it ends exactly at ValueX 82, where the value
// begins.
constexpr double CaptionWidth = 78;
constexpr double ValueX = 82;
constexpr double ValueWidth = 100;
// The table prints this many event lines, plus one caption row above them.
constexpr int RoutingLines = 12;

// The event names are in table order: line n of the table shows entry n - 1.
const char *const RoutingEvents[RoutingLines] = {
    "INTRUSION",      "ASSISTANCE",    "INCENDIE",  "TECHNIQUE",      "BATTERIE",      "ELECTRIQUE",
    "AUTOPROTECTION", "M/A INTRUSION", "EXCLUSION", "ACCES INSTALL.", "DEF. RES. RTC", "DEF. RES. GSM",
};

// The transmission modes of an IP destination by MODE_TLS.
QString IpModeText(const QString &code)
{
    // Only S and D are recognised; any other code, including an empty one, prints as FTP.
    if (code == QLatin1String("S"))
        return QStringLiteral("Digital XSIA-CID");
    if (code == QLatin1String("D"))
        return QStringLiteral("Digital QUILOR");
    return QStringLiteral("Digital FTP");
}

QString MonitoringModeText(MonitoringSettings::Mode mode)
{
    // Unused leaves the switch and gets Inutilisé, the same text that any value outside the enum
    // would get.
    switch (mode) {
    case MonitoringSettings::Mode::MultiSite:
        return QStringLiteral("Multi-sites");
    case MonitoringSettings::Mode::Single:
        return QStringLiteral("Individuel");
    case MonitoringSettings::Mode::Unused:
        break;
    }
    return QStringLiteral("Inutilisé");
}

QString RoutingName(const char *column, int line)
{
    // The line number is padded to two digits, so RoutingName("Dest1", 3) gives QRLabel_Dest1_03.
    return QStringLiteral("QRLabel_%1_%2").arg(QLatin1String(column)).arg(line, 2, 10, QLatin1Char('0'));
}

// Writes the blocks of a band one under the other: headings, then a caption
// and its value per line.
class Blocks {
public:
    Blocks(ReportBand &band, dbase::Dataset &rows)
        : m_sheet(band, rows, false)
    {
        // Every block on a sheet uses 9-point text and Line-high rows.
        m_sheet.setPointSize(9);
        m_sheet.setLineHeight(Line);
    }

    ReportSheet &sheet() { return m_sheet; }
    double y() const { return m_y; }
    // Moves the running top down without placing anything; the messaging pairs use this after
    // placing their own elements.
    void skip(double height) { m_y += height; }

    void heading(const QString &name, const QString &text)
    {
        // Each heading uses 2 of gap plus HeadingHeight 7, so it takes 9 in all before the next
        // line.
        m_y += 2;
        ReportElement &label = m_sheet.band().label(name, {0, m_y, 180, HeadingHeight - 1}, text);
        label.font.setPointSize(12);
        label.font.setBold(true);
        label.font.setUnderline(true);
        m_y += HeadingHeight;
    }

    // A caption and the field of the sheet's dataset (or of another one).
    void field(const QString &caption, const QString &field, bool masked = false, dbase::Dataset *rows = nullptr)
    {
        // When rows is null, the field is bound to the sheet's own dataset; masked is passed on
        // for secrets.
        m_sheet.captionAndValue(caption, field, 4, m_y, CaptionWidth, ValueWidth, masked, rows);
        m_y += Line;
    }

    // A caption and a text that the report sets before printing, named
    // "QRLabel_Valeur_" and `name`.
    void text(const QString &name, const QString &caption)
    {
        m_sheet.caption(name, caption, {4, m_y, CaptionWidth, Line});
        // This creates an empty element named QRLabel_Valeur_ plus name. QuickRepBeforePrint fills
        // it through setText.
        m_sheet.caption(QStringLiteral("Valeur_") + name, {}, {ValueX, m_y, ValueWidth, Line});
        m_y += Line;
    }

private:
    ReportSheet m_sheet;
    // The running top starts at 0 in each band, because each Blocks lays out its own band.
    double m_y = 0;
};

} // namespace

TQuickReport_Reseau::TQuickReport_Reseau(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres réseaux LAN/WAN GPRS"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    doc.printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression de "), {});
    dbase::Table &network = m_bd.Table_reseau;
    dbase::Table &destinations = m_bd.Table_dest_ip;

    // The first page: the module's addresses, its security and the two IP
    // destinations.
    ReportBand &detail = doc.addBand(BandKind::Detail, QStringLiteral("DetailBand"), 200);
    // The first band is bound to Table_reseau; fields from other tables pass their dataset
    // explicitly.
    Blocks general(detail, network);
    general.heading(QStringLiteral("QRLabel_General"), QStringLiteral("Général réseaux :"));
    general.field(QStringLiteral("Utlisation DHCP :"), QStringLiteral("DHCP"));
    general.field(QStringLiteral("Adresse IP :"), QStringLiteral("ADRESSE_IP"));
    general.field(QStringLiteral("Masque de sous réseau :"), QStringLiteral("MASQUE_IP"));
    general.field(QStringLiteral("Passerelle par défaut :"), QStringLiteral("PASSERELLE"));
    general.text(QStringLiteral("DnsDhcp"), QStringLiteral("Adresse DNS avec DHCP :"));
    general.field(QStringLiteral("Serveur DNS préféré :"), QStringLiteral("DNS"));
    general.field(QStringLiteral("Port de connexion LAN/WAN :"), QStringLiteral("PORT_IP"));
    general.field(QStringLiteral("Port de connexion GPRS :"), QStringLiteral("PORT_GPRS"));
    general.field(QStringLiteral("GPRS point d'accés APN :"), QStringLiteral("APN_GPRS"));
    general.heading(QStringLiteral("QRLabel_Securite"), QStringLiteral("Sécurité & Wi-Fi :"));
    general.field(QStringLiteral("Signalisation fonctionnement TCP/IP :"), QStringLiteral("GESTION_IP"));
    general.field(QStringLiteral("Paramétrage en maintenance :"), QStringLiteral("PARAMETRAG"));
    general.field(QStringLiteral("Adresse IP autorisée :"), QStringLiteral("FIREWALL"));
    // The encryption setting and every password or key below are passed with masked true.
    general.field(QStringLiteral("Encryptage des paramétres centrale :"), QStringLiteral("ENCRYPT"), true);
    general.text(QStringLiteral("Wifi"), QStringLiteral("Mode de connexion Wi-Fi :"));
    general.field(QStringLiteral("Nom du réseau sans fil :"), QStringLiteral("RES_WIFI"));
    general.field(QStringLiteral("Clé de sécurité WPA :"), QStringLiteral("CLE_WIFI"), true);
    general.heading(QStringLiteral("QRLabel_Dest1"), QStringLiteral("Transmission IP vers destinataire 1 :"));
    // Destination 1 is printed from whichever row Table_dest_ip is on when the band prints.
    // ShowIpDestinations and ShowMonitoring both return it to the first row.
    general.field(QStringLiteral("Adresse IP :"), QStringLiteral("ADR_IP_TLS"), false, &destinations);
    general.field(QStringLiteral("Port de connexion :"), QStringLiteral("PORT_TLS"), false, &destinations);
    general.text(QStringLiteral("Mode1"), QStringLiteral("Mode de transmission :"));
    general.field(QStringLiteral("Utilisateur protocole FTP :"), QStringLiteral("UTIL_TLS"), false, &destinations);
    general.field(QStringLiteral("Mot de passe protocole FTP :"), QStringLiteral("PASS_TLS"), true, &destinations);
    general.heading(QStringLiteral("QRLabel_Dest2"), QStringLiteral("Transmission IP vers destinataire 2 :"));
    // The band prints only one row of Table_dest_ip, so destination 2 is written as texts, read
    // from its row before printing.
    general.text(QStringLiteral("Adresse2"), QStringLiteral("Adresse IP :"));
    general.text(QStringLiteral("Port2"), QStringLiteral("Port de connexion :"));
    general.text(QStringLiteral("Mode2"), QStringLiteral("Mode de transmission :"));
    general.text(QStringLiteral("Util2"), QStringLiteral("Utilisateur protocole FTP :"));
    general.text(QStringLiteral("Pass2"), QStringLiteral("Mot de passe protocole FTP :"));

    doc.addBand(BandKind::SubDetail, QStringLiteral("ChildBand_Separation"), 5);

    // The second page: the messaging and the event routing table.
    ReportBand &messaging = doc.addBand(BandKind::SubDetail, QStringLiteral("ChildBand_Messagerie"), 118);
    // The messaging band opens the second page.
    messaging.forceNewPage = true;
    Blocks mail(messaging, network);
    mail.heading(QStringLiteral("QRLabel_Messagerie"), QStringLiteral("Messagerie :"));
    mail.field(QStringLiteral("Service Email :"), QStringLiteral("SERV_MAIL"));
    mail.field(QStringLiteral("Utilisateur Email :"), QStringLiteral("UTIL_MAIL"));
    mail.field(QStringLiteral("Mot de passe Email :"), QStringLiteral("PASS_MAIL"), true);
    ReportSheet &sheet = mail.sheet();
    // This places two caption and value pairs on one line. The left pair runs from 4 to 104 (38 +
    // 62); the right pair runs from 106 to 190 (34 + 50).
    const auto pair = [&](const QString &leftCaption, const QString &leftField, const QString &rightCaption,
                          const QString &rightField) {
        sheet.captionAndValue(leftCaption, leftField, 4, mail.y(), 38, 62);
        sheet.captionAndValue(rightCaption, rightField, 106, mail.y(), 34, 50);
        mail.skip(Line);
    };
    pair(QStringLiteral("Destinataire 1 Email :"), QStringLiteral("DEST1_MAIL"), QStringLiteral("Destinataire 1 SMS :"),
         QStringLiteral("DEST1_SMS"));
    pair(QStringLiteral("Destinataire 2 Email :"), QStringLiteral("DEST2_MAIL"), QStringLiteral("Destinataire 2 SMS :"),
         QStringLiteral("DEST2_SMS"));
    pair(QStringLiteral("Expéditeur :"), QStringLiteral("UTIL_SMS"), QStringLiteral("Objet message :"),
         QStringLiteral("OBJET_MAIL"));

    // The routing table: one framed line per event, both destinations "NON"
    // until the channel's row says otherwise.
    const double tableTop = mail.y() + 3;
    const QList<std::pair<const char *, double>> columns{{"Num", 20}, {"Desc", 60}, {"Dest1", 40}, {"Dest2", 40}};
    const QStringList captions{QStringLiteral("Numéro"), QStringLiteral("Descriptif"), QStringLiteral("Destinataire 1"),
                               QStringLiteral("Destinataire 2")};
    // The column widths add up to 20 + 60 + 40 + 40 = 160.
    double tableWidth = 0;
    for (const auto &column : columns)
        tableWidth += column.second;
    for (int line = 0; line <= RoutingLines; ++line) {
        const double top = tableTop + line * Line;
        messaging.frame(QStringLiteral("QRShape_Ligne%1").arg(line), {4, top, tableWidth, Line});
        double x = 4;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            QString text;
            // Caption row cells take the column captions. Event rows get the zero-padded number
            // (01 to 12), the event name, or NON for both destinations.
            if (line == 0)
                text = captions.at(c);
            else if (c == 0)
                text = QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
            else if (c == 1)
                text = QLatin1String(RoutingEvents[line - 1]);
            else
                text = QStringLiteral("NON");
            // Event cells are named with RoutingName, which gives names such as QRLabel_Dest2_05;
            // ShowMailRouting sets the cells by these names.
            ReportElement &cell =
                messaging.label(line == 0 ? QStringLiteral("QRLabel_Titre") + QLatin1String(columns.at(c).first)
                                          : RoutingName(columns.at(c).first, line),
                                {x + 1, top, columns.at(c).second - 2, Line}, text);
            cell.font.setPointSize(9);
            cell.font.setBold(line == 0);
            x += columns.at(c).second;
        }
    }

    // The link test and the monitoring, from the first IP destination.
    ReportBand &linkTest = doc.addBand(BandKind::SubDetail, QStringLiteral("ChildBand_Test"), 64);
    // The link test and monitoring band is bound to Table_dest_ip, so its fields print the first
    // destination's row.
    Blocks test(linkTest, destinations);
    test.heading(QStringLiteral("QRLabel_Test"), QStringLiteral("Test liaison :"));
    test.field(QStringLiteral("Adresse IP LAN/WAN :"), QStringLiteral("ADR_T_TLS"));
    test.field(QStringLiteral("Port connexion LAN/WAN :"), QStringLiteral("PORT_T_TLS"));
    test.field(QStringLiteral("Code client LAN/WAN :"), QStringLiteral("CODE_T_TLS"));
    test.field(QStringLiteral("Autoriser les commandes :"), QStringLiteral("CMDE_T_TLS"));
    test.heading(QStringLiteral("QRLabel_Monitoring"), QStringLiteral("Monitoring :"));
    test.text(QStringLiteral("ModeMonitoring"), QStringLiteral("Mode de connexion :"));
    // The raw MONITORING field prints here, while the mode, port and site code below are texts
    // parsed before printing.
    test.field(QStringLiteral("Adresse IP :"), QStringLiteral("MONITORING"));
    test.text(QStringLiteral("PortMonitoring"), QStringLiteral("Port connexion :"));
    test.text(QStringLiteral("CodeMonitoring"), QStringLiteral("Code site :"));
}

void TQuickReport_Reseau::setText(const QString &name, const QString &text)
{
    // An unknown name throws ReportError rather than being ignored.
    ReportElement *element = document().element(name);
    if (!element)
        throw ReportError("no report element " + name.toStdString());
    element->text = text;
}

void TQuickReport_Reseau::QuickRepBeforePrint()
{
    // The tables must be open before the Show methods read them.
    OpenSiteTable(m_bd.Table_reseau);
    OpenSiteTable(m_bd.Table_dest_ip);
    OpenSiteTable(m_bd.Table_canal_ip);
    LoadMailRouting();
    // The DNS line shows O only when DHCP is exactly O; any other value, including empty, shows N.
    setText(QStringLiteral("QRLabel_Valeur_DnsDhcp"),
            m_bd.Table_reseau.fieldByName(QStringLiteral("DHCP")).asString() == QLatin1String("O")
                ? QStringLiteral("O")
                : QStringLiteral("N"));
    // Each of these calls leaves Table_dest_ip on its first row, which is the row the bands then
    // print.
    ShowIpDestinations();
    ShowMonitoring();
    ShowWifiMode();
}

void TQuickReport_Reseau::LoadMailRouting()
{
    dbase::Table &channels = m_bd.Table_canal_ip;
    int line = 0;
    // The line counter moves with each row, so channel row k, counted from 0, fills event line k +
    // 1. The channel order must follow the order of RoutingEvents.
    for (channels.first(); !channels.eof(); channels.next(), ++line) {
        // Only a row with OUI for at least one destination changes its cells; every other line
        // keeps the NON written by the constructor.
        const bool routed = channels.fieldByName(QStringLiteral("DEST_1")).asString() == QLatin1String("OUI") ||
                            channels.fieldByName(QStringLiteral("DEST_2")).asString() == QLatin1String("OUI");
        if (routed)
            ShowMailRouting(line);
    }
}

void TQuickReport_Reseau::ShowMailRouting(int line)
{
    // The table has twelve lines; further channels are not printed.
    if (line < 0 || line >= RoutingLines)
        return;
    dbase::Table &channels = m_bd.Table_canal_ip;
    // Both cells take the row's own values, so the destination that is not OUI shows whatever text
    // that column holds.
    setText(RoutingName("Dest1", line + 1), channels.fieldByName(QStringLiteral("DEST_1")).asString());
    setText(RoutingName("Dest2", line + 1), channels.fieldByName(QStringLiteral("DEST_2")).asString());
}

QString TQuickReport_Reseau::destinationText(int row, const QString &field)
{
    // A table short of that row leaves its lines blank.
    dbase::Table &destinations = m_bd.Table_dest_ip;
    // If moveTo cannot reach the row, recNo differs from it and the text is empty.
    destinations.moveTo(row);
    return destinations.recNo() == row ? destinations.fieldByName(field).asString() : QString();
}

void TQuickReport_Reseau::ShowIpDestinations()
{
    setText(QStringLiteral("QRLabel_Valeur_Mode1"), IpModeText(destinationText(1, QStringLiteral("MODE_TLS"))));
    // When there is no second row, Mode2 must stay blank. IpModeText of an empty code would
    // otherwise print Digital FTP; the other destination 2 texts are already empty.
    const bool second = m_bd.Table_dest_ip.recordCount() >= 2;
    setText(QStringLiteral("QRLabel_Valeur_Adresse2"), destinationText(2, QStringLiteral("ADR_IP_TLS")));
    setText(QStringLiteral("QRLabel_Valeur_Port2"), destinationText(2, QStringLiteral("PORT_TLS")));
    setText(QStringLiteral("QRLabel_Valeur_Mode2"),
            second ? IpModeText(destinationText(2, QStringLiteral("MODE_TLS"))) : QString());
    setText(QStringLiteral("QRLabel_Valeur_Util2"), destinationText(2, QStringLiteral("UTIL_TLS")));
    // The password goes through FieldText with true, the same masking flag that the bound secret
    // fields get.
    setText(QStringLiteral("QRLabel_Valeur_Pass2"), FieldText(destinationText(2, QStringLiteral("PASS_TLS")), true));
    // destinationText left the table on row 2, so it is moved back to the first row for the bands.
    m_bd.Table_dest_ip.first();
}

void TQuickReport_Reseau::ShowMonitoring()
{
    // The monitoring texts are parsed from destination 2's MONITORING, while the band's MONITORING
    // field prints destination 1's.
    const MonitoringSettings monitoring = ParseMonitoring(destinationText(2, QStringLiteral("MONITORING")));
    setText(QStringLiteral("QRLabel_Valeur_ModeMonitoring"), MonitoringModeText(monitoring.mode));
    setText(QStringLiteral("QRLabel_Valeur_PortMonitoring"), monitoring.port);
    setText(QStringLiteral("QRLabel_Valeur_CodeMonitoring"), monitoring.siteCode);
    // The bands print the first destination's fields.
    m_bd.Table_dest_ip.first();
}

void TQuickReport_Reseau::ShowWifiMode()
{
    // A mode outside the list prints nothing.
    const int mode = WifiModeIndex(m_bd.Table_reseau.fieldByName(QStringLiteral("MODE_WIFI")).asString());
    // The mode from WifiModeIndex is used as the index into WifiModeCaptions.
    setText(QStringLiteral("QRLabel_Valeur_Wifi"), mode < 0 ? QString() : WifiModeCaptions().at(mode));
}

void TQuickReport_Reseau::QuickRepAfterPrint()
{
    // All three tables opened before printing are closed here.
    m_bd.Table_reseau.close();
    m_bd.Table_dest_ip.close();
    m_bd.Table_canal_ip.close();
}
