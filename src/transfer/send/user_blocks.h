#pragma once

// The user blocks: codes ("Codes"), families ("Familles") and the automatic
// arming of the sectors ("M.E.S automatique"). A family and an automatic
// arming each go in two frames: A with their settings, B with their weekly
// schedule.

#include "transfer/send/block_payload.h"

enum class FramePart { A, B };

// The rights of a family, sent as position + 0x10.
const QStringList &FamilleRightNames();
// The arming restrictions of a family, sent as position + 0x10; any other
// text, the stored "M/A" among them, as the first.
const QStringList &FamilleRestrictionNames();

// One frame from a row of CODE_20.DBF or CODE_100.DBF.
QByteArray EncodeCodeFrame(const SiteRowReader &row, const SendingSite &site);
// Frame A or B from a row of FAMILLE.DBF.
QByteArray EncodeFamilleFrame(const SiteRowReader &row, const SendingSite &site, FramePart part);
// Frame A or B from a row of MESAUTO.DBF.
QByteArray EncodeMesAutoFrame(const SiteRowReader &row, const SendingSite &site, FramePart part);
