#pragma once

// The one-row option blocks: the printer module ("Imprimante"), the
// Belcastrone remote-monitoring service ("Belcastrone") and the GSM
// interface ("Interface GSM"). Their items carry no record index.

#include "transfer/send/block_payload.h"

// The frame of IMPRIME.DBF's row.
QByteArray EncodeImprimanteFrame(const SiteRowReader &row);
// The frame of BELCRONE.DBF's row.
QByteArray EncodeBelcastroneFrame(const SiteRowReader &row);
// The frame of SARBONEL.DBF's row.
QByteArray EncodeGsmFrame(const SiteRowReader &row);
