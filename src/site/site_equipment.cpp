/*
 * Decides which equipment boxes a site form enables from a central's model and version, and resets
 * the stored flags of equipment those boxes leave out. Each public entry first fills
 * EquipmentBoxes through enableForModel and enableReaders, and only then runs a clear step, which
 * reads the boxes to pick the SiteRecord fields to reset. Field names are a two-letter prefix and
 * a two-digit address, and a cleared flag becomes "N", or "4" for a relay-extension group.
 */
#include "site/site_equipment.h"

#include "site/central_models.h"
#include "site/site_store.h"

namespace {

const QString Present = QStringLiteral("O");
const QString Absent = QStringLiteral("N");
const QString FourOutputs = QStringLiteral("4");

QString addressField(const char *prefix, int address)
{
    // Pads the address to two digits: ("LP", 3) gives "LP_ADR03" and ("ES", 15) gives "ES_ADR15".
    return QStringLiteral("%1_ADR%2").arg(QLatin1String(prefix)).arg(address, 2, 10, QLatin1Char('0'));
}

// Enables the boxes the model allows.
void enableForModel(EquipmentBoxes &boxes, int modelCode)
{
    const ModelLimits limits = LimitsOfModel(modelCode);
    boxes.modules[0] = false;
    for (int address = 1; address <= 15; ++address) {
        // An address is on when it does not exceed the model's last address, so a last module
        // address of 7 enables 01 to 07 and leaves 08 to 15 off.
        boxes.modules[address] = address <= limits.lastModuleAddress;
        boxes.relays[address] = address <= limits.lastRelayExtension;
    }
    for (int address = 0; address <= 7; ++address)
        boxes.keypads[address] = address <= limits.lastKeypadAddress;
    // Only model code 4 turns the printer box off.
    boxes.printer = modelCode != 4;
}

void enableReaders(EquipmentBoxes &boxes, int modelCode, const QString &version)
{
    // A reader needs both the version's permission and an address within the model's range, so an
    // unallowed version turns all eight off.
    const bool allowed = ReadersAllowed(version, modelCode);
    const int last = LimitsOfModel(modelCode).lastReaderAddress;
    for (int address = 0; address <= 7; ++address)
        boxes.readers[address] = allowed && address <= last;
}

void clearDisabledReaders(SiteRecord &row, const EquipmentBoxes &boxes)
{
    for (int address = 0; address <= 7; ++address) {
        if (!boxes.readers[address])
            row.setValue(ReaderField(address), Absent);
    }
}

// Clears the flag of every equipment the boxes leave out (the central's own
// board, whose box is never enabled, excepted).
void clearDisabled(SiteRecord &row, const EquipmentBoxes &boxes)
{
    for (int address = 1; address <= 15; ++address) {
        if (!boxes.modules[address])
            row.setValue(ModuleField(address), Absent);
        if (!boxes.relays[address])
            row.setValue(RelayField(address), FourOutputs);
    }
    for (int address = 0; address <= 7; ++address) {
        if (!boxes.keypads[address])
            row.setValue(KeypadField(address), Absent);
    }
    clearDisabledReaders(row, boxes);
}

} // namespace

QString ModuleField(int address)
{
    return addressField("ES", address);
}
QString RelayField(int address)
{
    return addressField("RL", address);
}
QString KeypadField(int address)
{
    return addressField("CL", address);
}
QString ReaderField(int address)
{
    return addressField("LP", address);
}

ModelChoice ApplyModelEquipmentNewSite(SiteRecord &row, EquipmentBoxes &boxes, const QString &refCent)
{
    ModelChoice choice{ModelCodeFromRefCent(refCent, SiteFormsUnknownModelCode), VersionList(VersionListKey(refCent))};
    // value(0) gives an empty version when the model has no versions listed.
    const QString version = choice.versions.value(0);
    row.setValue(QStringLiteral("VERSION"), version);
    // The boxes are filled before clearDisabled, which reads them to choose the flags to reset.
    enableForModel(boxes, choice.modelCode);
    enableReaders(boxes, choice.modelCode, version);
    clearDisabled(row, boxes);
    row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(choice.modelCode, version));
    boxes.gsm = GsmAllowed(version);
    boxes.extensions = true;
    return choice;
}

ModelChoice ApplyModelEquipmentEditor(SiteRecord &row, EquipmentBoxes &boxes)
{
    const QString refCent = row.value(QStringLiteral("REF_CENT"));
    const QString version = row.value(QStringLiteral("VERSION"));
    ModelChoice choice{ModelCodeFromRefCent(refCent, SiteFormsUnknownModelCode), VersionList(VersionListKey(refCent))};
    enableForModel(boxes, choice.modelCode);
    enableReaders(boxes, choice.modelCode, version);
    boxes.gsm = GsmAllowed(version);
    // The editor turns the extensions button off for model code 1, while the new-site form always
    // enables it.
    boxes.extensions = choice.modelCode != 1;
    // What the program cannot tell of a central it does not know, it leaves
    // as stored.
    if (!IsKnownReference(refCent))
        return choice;
    clearDisabled(row, boxes);
    // Codes 2 and 5 keep their stored NFA2P; every other known model has it derived again.
    if (choice.modelCode != 2 && choice.modelCode != 5)
        row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(choice.modelCode, version));
    return choice;
}

void ApplyVersionEquipment(SiteRecord &row, EquipmentBoxes &boxes, int modelCode, const QString &version)
{
    row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(modelCode, version));
    boxes.gsm = GsmAllowed(version);
    // Only the GSM flag and the reader boxes follow the version here; module, relay and keypad
    // boxes keep what the model step set.
    if (!boxes.gsm)
        row.setValue(QStringLiteral("GSM"), Absent);
    enableReaders(boxes, modelCode, version);
    clearDisabledReaders(row, boxes);
}
