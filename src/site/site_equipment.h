#pragma once

#include <QString>
#include <QStringList>

#include <array>

class SiteRecord;

// Which equipment boxes of a site form the user may change.
struct EquipmentBoxes {
    std::array<bool, 16> modules{}; // by address; 00 (the central's board) never
    std::array<bool, 16> relays{};  // relay-extension groups 01 to 15
    std::array<bool, 8> keypads{};
    std::array<bool, 8> readers{};
    bool printer = true;
    bool gsm = true;
    bool extensions = true; // the "Extensions Sorties" button
};

// The versions a site form offers after a model is applied.
struct ModelChoice {
    int modelCode = 0;
    QStringList versions;
};

// A reference chosen in the new-site form: the model's versions, VERSION set
// to the first of them, NFA2P derived, and every flag beyond the model's
// limits cleared (a smaller central must not keep equipment it cannot have).
ModelChoice ApplyModelEquipmentNewSite(SiteRecord &row, EquipmentBoxes &boxes, const QString &refCent);

// The site record editor opening on a stored row: the same limits from its
// stored reference and version, and the GSM box as the version allows.
// NFA2P keeps its stored value for the models 7420 and 7421, and is derived
// for the others. A reference that is none of the seven gets the boxes and
// versions of the largest central and its row is left as stored.
ModelChoice ApplyModelEquipmentEditor(SiteRecord &row, EquipmentBoxes &boxes);

// A version chosen in either site form: NFA2P derived; the GSM box and the
// reader boxes follow what the version allows, their flags cleared when not.
void ApplyVersionEquipment(SiteRecord &row, EquipmentBoxes &boxes, int modelCode, const QString &version);

// Equipment field names by address: "ES_ADR07", "RL_ADR07", ...
QString ModuleField(int address);
QString RelayField(int address);
QString KeypadField(int address);
QString ReaderField(int address);
