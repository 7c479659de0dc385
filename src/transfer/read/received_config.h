#pragma once

// The hardware a central reported, set against the open site's row of
// SITE.DBF: what the received-configuration dialog shows, the first
// difference it names, and the rewrite of the row's model, version and
// equipment fields when the installer takes the central's word.

#include "site/selection_lists.h"
#include "transfer/read/hardware_replies.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace dbase {
class Dataset;
}

// The model number of a reported code: 0 "7410", 1 "7420", 3 "7411",
// 4 "7421", 5 "7441", 8 "7412", any other "7440".
QString ReportedModelText(int reportedCode);

// The version as the site row stores it: its first three characters and
// "/xxx" ("307/xxx").
QString ReportedVersionText(const QByteArray &version);

// The first difference between the report and the site row, in the order of
// the checks; None when they agree.
enum class HardwareDifference {
    None = 0,
    Model,
    Version,
    Modules,
    Relays,
    Keypads,
    Readers,
    Printer,
    Gsm,
    Transmitter,
};
HardwareDifference CompareSiteHardware(const HardwareReport &report, const SiteRowReader &site);

// What the question names for a difference: "Modéle", "Version", ...
QString DifferenceTitle(HardwareDifference difference);

// The 51 fields the update writes, each with its value: REF_CENT, VERSION,
// ES_ADR01-15, RL_ADR01-15, CL_ADR00-07, LP_ADR00-07, IMP, GSM, COM.
QList<QPair<QString, QString>> SiteHardwareValues(const HardwareReport &report);

// Writes those fields into the current row of an open dataset over SITE.DBF
// and posts it; the row is left as it was when the post fails (DbError).
void UpdateSiteHardware(dbase::Dataset &site, const HardwareReport &report);

// One heading of the dialog's tree and the lines under it.
struct ReceivedConfigNode {
    QString title;
    QStringList children;
};
QList<ReceivedConfigNode> ReceivedConfigTree(const HardwareReport &report);

// The chosen blocks (list names) that the site's version and model, as the
// dialog left them, no longer offer.
QStringList BlocksNoLongerOffered(const QStringList &chosen, const QStringList &offered);
