/*
 * Implements the link's environment over the program's data module. Each read or write opens a
 * one-row table through OpenRow: INI in the sites folder, or ADR_IP in the open site's folder.
 * OpenRow's destructor closes the table again, even when an exception leaves the method. Most
 * reads catch the data layer's errors, show them with showError and return an empty value;
 * modemSettings and remoteSiteRow return empty without a message. The two setters let errors reach
 * the caller. module() chooses between the injected module and the global Site_Bd at every call.
 */
#include "app/site_link_environment.h"

#include "platform/dbase/dberror.h"
#include "platform/ui/messages.h"
#include "site/site_bd.h"
#include "site/site_state.h"

namespace {

// Opens a one-row table in its folder for the length of a read or a write.
class OpenRow {
public:
    OpenRow(dbase::Table &table, const QString &folder)
        : m_table(table)
    {
        // Closing before setDatabaseName makes each OpenRow reopen the table in the folder given,
        // whatever folder it was last opened in.
        m_table.close();
        m_table.setDatabaseName(folder);
        m_table.open();
        // Only the first record is read or edited, since these tables are used as one-row tables.
        m_table.first();
    }
    ~OpenRow() { m_table.close(); }
    // Trims blanks from both ends of the field's text.
    QString text(const char *field) { return m_table.fieldByName(QString::fromLatin1(field)).asString().trimmed(); }

private:
    dbase::Table &m_table;
};

} // namespace

QString SiteLinkEnvironment::comPort()
{
    try {
        OpenRow ini(module().Table_ini, SitesFolder());
        return ini.text("COM");
    } catch (const dbase::DbError &error) {
        showError(error.message());
        return {};
    }
}

void SiteLinkEnvironment::setComPort(const QString &port)
{
    TSite_Bd &bd = module();
    OpenRow ini(bd.Table_ini, SitesFolder());
    // Edits and posts the first record. A data layer error here is not caught and reaches the
    // caller, while OpenRow still closes the table.
    bd.Table_ini.edit();
    bd.Table_ini.fieldByName(QStringLiteral("COM")).setAsString(port);
    bd.Table_ini.post();
}

std::optional<LanSettings> SiteLinkEnvironment::lanSettings()
{
    // With no open site there is no ADR_IP to read, so the caller gets no settings rather than an
    // error message.
    if (SiteDir.isEmpty())
        return std::nullopt;
    try {
        OpenRow row(module().Table_adr_ip, SiteDir);
        LanSettings lan;
        lan.connexion = row.text("CONNEXION");
        lan.ipLocal = row.text("IP_LOCAL");
        lan.portExt = row.text("PORT_EXT");
        lan.adrExt = row.text("ADR_EXT");
        lan.adrGprs = row.text("ADR_GPRS");
        lan.portGprs = row.text("PORT_GPRS");
        lan.valEncryp = row.text("VAL_ENCRYP");
        // Leading blanks belong to the pass phrase; trailing ones are the
        // column's padding.
        QString phrase = module().Table_adr_ip.fieldByName(QStringLiteral("CLE_ENCRYP")).asString();
        // Chops spaces from the end only, unlike text(), which trims both ends: '  abc  ' becomes
        // '  abc'.
        while (phrase.endsWith(QLatin1Char(' ')))
            phrase.chop(1);
        lan.cleEncryp = phrase;
        return lan;
    } catch (const dbase::DbError &error) {
        showError(error.message());
        return std::nullopt;
    }
}

ModemSettings SiteLinkEnvironment::modemSettings()
{
    try {
        OpenRow ini(module().Table_ini, SitesFolder());
        // If the table cannot be read, this returns empty settings and shows no message.
        return {ini.text("MODEM"), ini.text("HAYES")};
    } catch (const dbase::DbError &) {
        return {};
    }
}

void SiteLinkEnvironment::setModemSettings(const ModemSettings &settings)
{
    TSite_Bd &bd = module();
    OpenRow ini(bd.Table_ini, SitesFolder());
    bd.Table_ini.edit();
    bd.Table_ini.fieldByName(QStringLiteral("MODEM")).setAsString(settings.port);
    bd.Table_ini.fieldByName(QStringLiteral("HAYES")).setAsString(settings.hayes);
    bd.Table_ini.post();
}

std::optional<RemoteSiteRow> SiteLinkEnvironment::remoteSiteRow()
{
    // Without a site code there is no row to look up.
    if (SiteCode.isEmpty())
        return std::nullopt;
    dbase::Query &query = module().Table_Modif_Site;
    try {
        OpenSiteRow(query);
        const auto text = [&query](const char *field) {
            return query.fieldByName(QString::fromLatin1(field)).asString().trimmed();
        };
        // ModelCode comes from the program state, not from the query.
        RemoteSiteRow row{text("VERSION"), ModelCode, text("CODE_DIST"), text("MOT_PASSE"), text("TELE_SITE")};
        // The query is closed on both the success and the failure path, because nothing else here
        // closes it.
        query.close();
        return row;
    } catch (const std::exception &) { // the data layer's errors, or a malformed site code
        query.close();
        return std::nullopt;
    }
}

void SiteLinkEnvironment::showMessage(const QString &title, const QString &text, bool failure)
{
    ui::NoticeBox(failure ? ui::MessageKind::Error : ui::MessageKind::Information, title, text);
}

void SiteLinkEnvironment::showError(const QString &text)
{
    ui::ShowMessage(ui::MessageKind::Error, text);
}

TSite_Bd &SiteLinkEnvironment::module() const
{
    // This is evaluated at each call, so an environment built without a module follows whatever
    // Site_Bd points to at that time.
    return m_module ? *m_module : *Site_Bd;
}

LinkEnvironment &ProgramLinkEnvironment()
{
    // One instance lives for the whole program. It is built on the first call and has no injected
    // module.
    static SiteLinkEnvironment environment;
    return environment;
}
