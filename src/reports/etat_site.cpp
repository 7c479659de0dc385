/*
 * Builds the site report from the single open row of Table_Modif_Site, placed on one page-layout
 * band. The band holds framed blocks of captions and fields, then grids of equipment flags laid
 * out by address. SiteSheet places each bold caption beside or above its field. It names both
 * after the column, as QRLabel_ and QRDBText_ plus the column name. Before printing, the row is
 * opened, and for each grid address showColumn receives its field and whether the address is
 * within the model's limit from LimitsOfModel. After printing, the table is closed.
 */
#include "reports/etat_site.h"

#include "site/central_models.h"
#include "site/site_equipment.h"
#include "site/site_state.h"

#include <functional>

using namespace reports;

namespace {

constexpr double LineHeight = 5;
// A caption and its field take most of their 7 mm line, so that a long
// name wraps on two lines rather than overruns.
constexpr double FieldLineHeight = 6.5;
// Eight columns at 23 each fill 184 across the module frame.
constexpr double ModulePitch = 23; // one column of the equipment grids
constexpr int GridPoints = 9;

// Places captions and the site row's fields on the page layout band.
class SiteSheet {
public:
    SiteSheet(ReportBand &band, dbase::Dataset &site)
        : m_band(band)
        , m_site(site)
    {
    }

    // A bold caption with its field to its right.
    void captionAndField(const QString &caption, const QString &field, double x, double y, double captionWidth,
                         double fieldWidth, bool masked = false)
    {
        // The taller field box is centred on the nominal line: for y 9 its top is 9 - 0.75 = 8.25.
        const double top = y - (FieldLineHeight - LineHeight) / 2;
        addCaption(field, caption, {x, top, captionWidth, FieldLineHeight});
        m_band.field(QStringLiteral("QRDBText_") + field, {x + captionWidth, top, fieldWidth, FieldLineHeight}, m_site,
                     field, masked);
    }

    // A bold caption with its field under it, in the smaller type of the
    // equipment grids.
    void captionOverField(const QString &caption, const QString &field, double x, double y)
    {
        // Each cell is ModulePitch - 1 wide, which leaves a gap of 1 between grid columns.
        addCaption(field, caption, {x, y, ModulePitch - 1, LineHeight}).font.setPointSize(GridPoints);
        m_band
            .field(QStringLiteral("QRDBText_") + field, {x, y + LineHeight, ModulePitch - 1, LineHeight}, m_site, field)
            .font.setPointSize(GridPoints);
    }

    void heading(const QString &name, const QString &text, double x, double y, double width)
    {
        bold(m_band.label(name, {x, y, width, LineHeight}, text));
    }

    // The flags of a range of addresses, eight to a line.
    void equipmentGrid(const std::function<QString(int)> &fieldOf, const std::function<QString(int)> &captionOf,
                       int first, int last, double x, double y)
    {
        for (int address = first; address <= last; ++address) {
            // The slot picks the column (slot % 8) and the row (slot / 8), and each row is two
            // LineHeights tall. For first 1, address 10 is slot 9: x + 23 and y + 10.
            const int slot = address - first;
            captionOverField(captionOf(address), fieldOf(address), x + (slot % 8) * ModulePitch,
                             y + (slot / 8) * 2 * LineHeight);
        }
    }

private:
    ReportBand &m_band;
    dbase::Dataset &m_site;

    // The caption is named after the field, as its QRDBText_ element is, so a caption and its flag
    // share the column's name.
    ReportElement &addCaption(const QString &field, const QString &text, const QRectF &rect)
    {
        return bold(m_band.label(QStringLiteral("QRLabel_") + field, rect, text));
    }

    static ReportElement &bold(ReportElement &element)
    {
        element.font.setBold(true);
        return element;
    }
};

} // namespace

TQuickReport_Site::TQuickReport_Site(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres site"))
    , m_bd(bd)
{
    dbase::Dataset &site = m_bd.Table_Modif_Site;
    ReportDocument &doc = document();
    doc.dataset = &site;
    addPageHeader(QStringLiteral("Impression du "), {});

    const double width = doc.bodySize().width();
    // All the layout sits on one band 200 high; the frames below are placed inside it from 4 to
    // 199.
    ReportBand &page = doc.addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 200);
    SiteSheet sheet(page, site);

    page.frame(QStringLiteral("QRShape_Client"), {0, 4, width, 40}, QStringLiteral(" Coordonnées client  "));
    sheet.captionAndField(QStringLiteral("Nom"), QStringLiteral("NOM"), 4, 9, 30, 84);
    sheet.captionAndField(QStringLiteral("Société"), QStringLiteral("SOCIETE"), 4, 16, 30, 84);
    sheet.captionAndField(QStringLiteral("Adresse"), QStringLiteral("ADRESSE"), 4, 23, 30, 84);
    sheet.captionAndField(QStringLiteral("Suite Adresse"), QStringLiteral("S_ADRESSE"), 4, 30, 30, 84);
    sheet.captionAndField(QStringLiteral("Code postal"), QStringLiteral("CODE_POST"), 4, 37, 30, 16);
    sheet.captionAndField(QStringLiteral("Ville"), QStringLiteral("VILLE"), 52, 37, 12, 54);
    sheet.captionAndField(QStringLiteral("Date création"), QStringLiteral("DATE"), 124, 9, 30, 34);
    sheet.captionAndField(QStringLiteral("Téléphone"), QStringLiteral("TELEPHONE"), 124, 16, 30, 34);
    sheet.captionAndField(QStringLiteral("Télécopie"), QStringLiteral("TELECOPIE"), 124, 23, 30, 34);

    page.frame(QStringLiteral("QRShape_Acces"), {0, 50, 92, 27}, QStringLiteral(" Accès distant "));
    sheet.captionAndField(QStringLiteral("Mot de passe"), QStringLiteral("MOT_PASSE"), 4, 55, 34, 50, true);
    sheet.captionAndField(QStringLiteral("Code distant"), QStringLiteral("CODE_DIST"), 4, 62, 34, 50, true);
    sheet.captionAndField(QStringLiteral("Téléphone site"), QStringLiteral("TELE_SITE"), 4, 69, 34, 50);

    page.frame(QStringLiteral("QRShape_Centrale"), {98, 50, width - 98, 27}, QStringLiteral(" Centrale "));
    sheet.captionAndField(QStringLiteral("Référence"), QStringLiteral("REF_CENT"), 102, 55, 26, 60);
    sheet.captionAndField(QStringLiteral("Version"), QStringLiteral("VERSION"), 102, 62, 26, 60);
    sheet.captionAndField(QStringLiteral("NFA2P"), QStringLiteral("NFA2P"), 102, 69, 26, 60);

    page.frame(QStringLiteral("QRShape_Modules"), {0, 83, width, 116}, QStringLiteral(" Modules raccordés "));
    // The EXM captions pad the address to two digits, so address 7 shows as EXM 07.
    const auto exm = [](int address) { return QStringLiteral("EXM %1").arg(address, 2, 10, QLatin1Char('0')); };
    sheet.heading(QStringLiteral("QRLabel_Ref_ES"), QStringLiteral("Référence 4130-4131"), 4, 88, 180);
    // Fifteen addresses make two rows, 94 to 104 and 104 to 114, so they end before the next
    // heading at 116.
    sheet.equipmentGrid(ModuleField, exm, 1, 15, 4, 94);
    sheet.heading(QStringLiteral("QRLabel_Ref_RL"),
                  QStringLiteral("Extension sorties EXM avec platine relais référence 4264"), 4, 116, 180);
    sheet.equipmentGrid(RelayField, exm, 1, 15, 4, 122);
    sheet.heading(QStringLiteral("QRLabel_Ref_CL"), QStringLiteral("Référence 4370-4371-4371K"), 4, 144, 180);
    // Keypads use addresses 0 to 7, which is eight slots and so a single row from 150 to 160.
    sheet.equipmentGrid(
        KeypadField, [](int address) { return QStringLiteral("Clavier %1").arg(address); }, 0, 7, 4, 150);
    sheet.heading(QStringLiteral("QRLabel_Ref_LP"), QStringLiteral("Référence 4132-4372"), 4, 163, 180);
    sheet.equipmentGrid(
        ReaderField, [](int address) { return QStringLiteral("Lect Prox %1").arg(address); }, 0, 7, 4, 169);
    sheet.heading(QStringLiteral("QRLabel_Ref_IMP"), QStringLiteral("Référence 4180"), 4, 184, 60);
    sheet.captionAndField(QStringLiteral("Interface imprimante"), QStringLiteral("IMP"), 4, 190, 44, 8);
    sheet.heading(QStringLiteral("QRLabel_Ref_COM"), QStringLiteral("Référence 8740R"), 66, 184, 60);
    sheet.captionAndField(QStringLiteral("Transmetteur téléphonique"), QStringLiteral("COM"), 66, 190, 56, 8);
    sheet.heading(QStringLiteral("QRLabel_Ref_GSM"), QStringLiteral("Référence 8620P"), 136, 184, 50);
    sheet.captionAndField(QStringLiteral("Interface GSM"), QStringLiteral("GSM"), 136, 190, 30, 8);
}

void TQuickReport_Site::QuickRepBeforePrint()
{
    // The flags and limits below apply to this opened row.
    OpenSiteRow(m_bd.Table_Modif_Site);
    // A column the model cannot have is left blank: its caption and its flag.
    const ModelLimits limits = LimitsOfModel(ModelCode);
    // The address ranges match the grids built in the constructor: 1 to 15 for modules and relays,
    // 0 to 7 for keypads and readers.
    for (int address = 1; address <= 15; ++address) {
        // For example, if lastModuleAddress is 8, addresses 9 to 15 are passed false and stay
        // blank.
        showColumn(ModuleField(address), address <= limits.lastModuleAddress);
        showColumn(RelayField(address), address <= limits.lastRelayExtension);
    }
    for (int address = 0; address <= 7; ++address) {
        showColumn(KeypadField(address), address <= limits.lastKeypadAddress);
        showColumn(ReaderField(address), address <= limits.lastReaderAddress);
    }
}

void TQuickReport_Site::QuickRepAfterPrint()
{
    m_bd.Table_Modif_Site.close();
}
