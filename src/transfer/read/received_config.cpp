/*
 * Sets the hardware a central reported against the open site's row, lists the values an update
 * writes, writes them, and builds the dialog's tree. CompareSiteHardware and SiteHardwareValues
 * walk the same fields in the same order: model, version, 15 module flags, 15 relay marks, 8
 * keypads, 8 readers, then printer, GSM and transmitter. A presence flag is "O" for any nonzero
 * byte and "N" for zero, while a relay mark is the report's byte taken as a character.
 * UpdateSiteHardware writes those pairs into the dataset's current row between edit and post.
 */
#include "transfer/read/received_config.h"

#include "platform/dbase/dataset.h"
#include "platform/dbase/field.h"
#include "site/site_equipment.h"

namespace {

// Modules are numbered 1 to 15 from FirstModule, while keypads and readers are numbered 0 to 7
// from their own first positions in report.modules.
constexpr int Modules = 15;
constexpr int Keypads = 8;
constexpr int Readers = 8;

QString PresenceFlag(quint8 present)
{
    return present ? QStringLiteral("O") : QStringLiteral("N");
}

// A flag field against a reported presence: its first character decides,
// so an empty field differs from both.
bool FlagDiffers(const QString &stored, quint8 present)
{
    return stored.left(1) != PresenceFlag(present);
}

QString AddressText(int address, int digits)
{
    // AddressText(7, 2) gives "Adresse = 07"; keypads and readers use one digit, so keypad 3 gives
    // "Adresse = 3".
    return QStringLiteral("Adresse = ") + QString::number(address).rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString ReportedModelText(int reportedCode)
{
    switch (reportedCode) {
    case 0:
        return QStringLiteral("7410");
    case 1:
        return QStringLiteral("7420");
    case 3:
        return QStringLiteral("7411");
    case 4:
        return QStringLiteral("7421");
    case 5:
        return QStringLiteral("7441");
    case 8:
        return QStringLiteral("7412");
    default:
        return QStringLiteral("7440");
    }
}

QString ReportedVersionText(const QByteArray &version)
{
    // A version shorter than three bytes keeps what it has, so "30" becomes "30/xxx".
    return QString::fromLatin1(version.left(3)) + QStringLiteral("/xxx");
}

HardwareDifference CompareSiteHardware(const HardwareReport &report, const SiteRowReader &site)
{
    using namespace HardwarePosition;
    // The checks stop at the first mismatch, so this order decides which single difference the
    // dialog names. Model and version compare the whole stored text, not just its first character.
    if (site(QStringLiteral("REF_CENT")) != ReportedModelText(report.modelCode))
        return HardwareDifference::Model;
    if (site(QStringLiteral("VERSION")) != ReportedVersionText(report.version))
        return HardwareDifference::Version;
    for (int m = 1; m <= Modules; ++m)
        if (FlagDiffers(site(ModuleField(m)), report.modules[FirstModule + m - 1]))
            return HardwareDifference::Modules;
    // Every relay field counts, also that of a module the central does not report.
    for (int m = 1; m <= Modules; ++m)
        if (site(RelayField(m)).left(1) != QString(QLatin1Char(report.relays[FirstModule + m - 1])))
            return HardwareDifference::Relays;
    for (int k = 0; k < Keypads; ++k)
        if (FlagDiffers(site(KeypadField(k)), report.modules[FirstKeypad + k]))
            return HardwareDifference::Keypads;
    for (int r = 0; r < Readers; ++r)
        if (FlagDiffers(site(ReaderField(r)), report.modules[FirstReader + r]))
            return HardwareDifference::Readers;
    if (FlagDiffers(site(QStringLiteral("IMP")), report.modules[Printer]))
        return HardwareDifference::Printer;
    if (FlagDiffers(site(QStringLiteral("GSM")), report.modules[Gsm]))
        return HardwareDifference::Gsm;
    if (FlagDiffers(site(QStringLiteral("COM")), report.modules[Transmitter]))
        return HardwareDifference::Transmitter;
    return HardwareDifference::None;
}

QString DifferenceTitle(HardwareDifference difference)
{
    switch (difference) {
    // None has no title and leaves the switch for the empty string below.
    case HardwareDifference::None:
        break;
    case HardwareDifference::Model:
        return QStringLiteral("Modéle");
    case HardwareDifference::Version:
        return QStringLiteral("Version");
    case HardwareDifference::Modules:
        return QStringLiteral("Modules EXM");
    case HardwareDifference::Relays:
        return QStringLiteral("Carte relais");
    case HardwareDifference::Keypads:
        return QStringLiteral("Claviers");
    case HardwareDifference::Readers:
        return QStringLiteral("Lecteurs Prox.");
    case HardwareDifference::Printer:
        return QStringLiteral("Imprimante");
    case HardwareDifference::Gsm:
        return QStringLiteral("Interface GSM");
    case HardwareDifference::Transmitter:
        return QStringLiteral("Transmetteur");
    }
    // Also reached for any value outside the named cases.
    return {};
}

QList<QPair<QString, QString>> SiteHardwareValues(const HardwareReport &report)
{
    using namespace HardwarePosition;
    // The order matches CompareSiteHardware: 2 + 15 + 15 + 8 + 8 + 3 gives the 51 pairs.
    QList<QPair<QString, QString>> values;
    values.append({QStringLiteral("REF_CENT"), ReportedModelText(report.modelCode)});
    values.append({QStringLiteral("VERSION"), ReportedVersionText(report.version)});
    for (int m = 1; m <= Modules; ++m)
        values.append({ModuleField(m), PresenceFlag(report.modules[FirstModule + m - 1])});
    for (int m = 1; m <= Modules; ++m)
        values.append({RelayField(m), QString(QLatin1Char(report.relays[FirstModule + m - 1]))});
    for (int k = 0; k < Keypads; ++k)
        values.append({KeypadField(k), PresenceFlag(report.modules[FirstKeypad + k])});
    for (int r = 0; r < Readers; ++r)
        values.append({ReaderField(r), PresenceFlag(report.modules[FirstReader + r])});
    values.append({QStringLiteral("IMP"), PresenceFlag(report.modules[Printer])});
    values.append({QStringLiteral("GSM"), PresenceFlag(report.modules[Gsm])});
    values.append({QStringLiteral("COM"), PresenceFlag(report.modules[Transmitter])});
    return values;
}

void UpdateSiteHardware(dbase::Dataset &site, const HardwareReport &report)
{
    // A failure while setting any field or while posting cancels the edit before the exception
    // reaches the caller, so the row is not left half written.
    site.edit();
    try {
        for (const auto &[field, value] : SiteHardwareValues(report))
            site.fieldByName(field).setAsString(value);
        site.post();
    } catch (...) {
        site.cancel();
        throw;
    }
}

QList<ReceivedConfigNode> ReceivedConfigTree(const HardwareReport &report)
{
    using namespace HardwarePosition;
    QStringList modules;
    QStringList relays;
    for (int m = 1; m <= Modules; ++m) {
        // A module missing from the report appears in neither list, whatever its relay byte.
        if (!report.modules[FirstModule + m - 1])
            continue;
        // Module 3, present with relay byte RelayFitted, adds "Adresse = 03" to both lists.
        modules << AddressText(m, 2);
        // A relay mark of an absent module is not shown.
        if (report.relays[FirstModule + m - 1] == RelayFitted)
            relays << AddressText(m, 2);
    }
    QStringList keypads;
    for (int k = 0; k < Keypads; ++k)
        if (report.modules[FirstKeypad + k])
            keypads << AddressText(k, 1);
    QStringList readers;
    for (int r = 0; r < Readers; ++r)
        if (report.modules[FirstReader + r])
            readers << AddressText(r, 1);
    // Printer, GSM and transmitter each show one line when present and nothing otherwise.
    const auto present = [&report](int position, const QString &text) {
        return report.modules[position] ? QStringList{text} : QStringList{};
    };
    // Every heading is returned, even one with an empty list, and in the same order as the checks.
    return {
        {QStringLiteral("Modéle"), {ReportedModelText(report.modelCode)}},
        {QStringLiteral("Version"), {ReportedVersionText(report.version)}},
        {QStringLiteral("Modules EXM réf 4130-4131"), modules},
        {QStringLiteral("Extension carte relais réf 4264"), relays},
        {QStringLiteral("Claviers réf 4370-4371-4371K-4376"), keypads},
        {QStringLiteral("Lecteurs Prox."), readers},
        {QStringLiteral("Imprimante réf 4180"), present(Printer, QStringLiteral("Présente"))},
        {QStringLiteral("Interface GSM réf 8620P"), present(Gsm, QStringLiteral("Présente"))},
        {QStringLiteral("Transmetteur réf 8740R"), present(Transmitter, QStringLiteral("Présent"))},
    };
}

QStringList BlocksNoLongerOffered(const QStringList &chosen, const QStringList &offered)
{
    // The comparison is exact and case-sensitive, and the order of chosen is kept, so a name
    // chosen twice that is not offered is listed twice.
    QStringList dropped;
    for (const QString &name : chosen)
        if (!offered.contains(name))
            dropped << name;
    return dropped;
}
