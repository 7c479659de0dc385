#pragma once

// The sectors ("Secteurs"), keypads ("Claviers") and system parameters
// ("Paramétres") blocks.

#include "transfer/send/block_payload.h"

// One frame from a row of SECTEUR.DBF.
QByteArray EncodeSecteurFrame(const SiteRowReader &row, const SendingSite &site);
// One frame from a row of CLAVIER.DBF.
QByteArray EncodeClavierFrame(const SiteRowReader &row, const SendingSite &site);
// The one frame of PARAMETR.DBF.
QByteArray EncodeParametreFrame(const SiteRowReader &row);
