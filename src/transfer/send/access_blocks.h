#pragma once

// The access-control and video blocks: badges ("Badges"), proximity readers
// ("Lecteur Prox.") and the video zones of the inputs ("Zones vidéo").

#include "transfer/send/block_payload.h"

// A reader's free access by clock, and its opening mode while the central
// is not answering; each sent as position + 0x10, any other text as the
// first.
const QStringList &ProxFreeAccessNames();
const QStringList &ProxFallbackNames();

// One frame from a row of BADG_20.DBF or BADG_100.DBF.
QByteArray EncodeBadgeFrame(const SiteRowReader &row, const SendingSite &site);
// One frame from a row of PROX.DBF.
QByteArray EncodeProxFrame(const SiteRowReader &row, const SendingSite &site);
// One frame from a row of ENTREE.DBF: the input's video zone.
QByteArray EncodeZoneVideoFrame(const SiteRowReader &row);
