#include "site/site_equipment.h"

#include "site/central_models.h"
#include "site/site_store.h"

namespace {

const QString Present = QStringLiteral("O");
const QString Absent = QStringLiteral("N");
const QString FourOutputs = QStringLiteral("4");

QString addressField(const char *prefix, int address)
{
    return QStringLiteral("%1_ADR%2").arg(QLatin1String(prefix)).arg(address, 2, 10, QLatin1Char('0'));
}

// Enables the boxes the model allows and clears every flag beyond them.
void applyLimits(SiteRecord &row, EquipmentBoxes &boxes, int modelCode)
{
    const ModelLimits limits = LimitsOfModel(modelCode);
    boxes.modules[0] = false;
    for (int address = 1; address <= 15; ++address) {
        boxes.modules[address] = address <= limits.lastModuleAddress;
        if (!boxes.modules[address])
            row.setValue(ModuleField(address), Absent);
        boxes.relays[address] = address <= limits.lastRelayExtension;
        if (!boxes.relays[address])
            row.setValue(RelayField(address), FourOutputs);
    }
    for (int address = 0; address <= 7; ++address) {
        boxes.keypads[address] = address <= limits.lastKeypadAddress;
        if (!boxes.keypads[address])
            row.setValue(KeypadField(address), Absent);
    }
    boxes.printer = modelCode != 4;
}

void applyReaders(SiteRecord &row, EquipmentBoxes &boxes, int modelCode, const QString &version)
{
    const bool allowed = ReadersAllowed(version, modelCode);
    const int last = LimitsOfModel(modelCode).lastReaderAddress;
    for (int address = 0; address <= 7; ++address) {
        boxes.readers[address] = allowed && address <= last;
        if (!boxes.readers[address])
            row.setValue(ReaderField(address), Absent);
    }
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
    ModelChoice choice{ModelCodeFromRefCent(refCent), VersionList(VersionListKey(refCent))};
    const QString version = choice.versions.value(0);
    row.setValue(QStringLiteral("VERSION"), version);
    applyLimits(row, boxes, choice.modelCode);
    applyReaders(row, boxes, choice.modelCode, version);
    row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(choice.modelCode, version));
    boxes.extensions = true;
    return choice;
}

ModelChoice ApplyModelEquipmentEditor(SiteRecord &row, EquipmentBoxes &boxes)
{
    const QString refCent = row.value(QStringLiteral("REF_CENT"));
    const QString version = row.value(QStringLiteral("VERSION"));
    ModelChoice choice{ModelCodeFromRefCent(refCent), VersionList(VersionListKey(refCent))};
    applyLimits(row, boxes, choice.modelCode);
    applyReaders(row, boxes, choice.modelCode, version);
    if (choice.modelCode != 2 && choice.modelCode != 5)
        row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(choice.modelCode, version));
    boxes.extensions = choice.modelCode != 1;
    return choice;
}

void ApplyVersionEquipment(SiteRecord &row, EquipmentBoxes &boxes, int modelCode, const QString &version)
{
    row.setValue(QStringLiteral("NFA2P"), DeriveNfa2p(modelCode, version));
    boxes.gsm = GsmAllowed(version);
    if (!boxes.gsm)
        row.setValue(QStringLiteral("GSM"), Absent);
    applyReaders(row, boxes, modelCode, version);
}
