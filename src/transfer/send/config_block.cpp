/*
 * Builds the list of configuration blocks once, in step order, and answers lookups into it by step
 * or by list name. Each entry but the last goes through block(), which derives the read command
 * from the write command. The last entry is only sent, so it is written out in full with no read
 * command and no datasets. ConfigBlockOf relies on each block's list position being its step value
 * minus one, so entries and BlockStep enumerators must stay in the same order. The list lives in a
 * function-local static, so the references and pointers handed out stay valid for the rest of the
 * program.
 */
#include "transfer/send/config_block.h"

namespace {

// The read command of a block is its write command + 0x64.
constexpr quint8 kReadOffset = 0x64;

// Converts the C strings from UTF-8 so the accented list names and messages keep their letters,
// and computes the read command in quint8: Secteurs writes with 0x16 and reads with 0x7A. The
// highest write command passed here is 0x25, giving 0x89, so the sum never wraps past a byte.
ConfigBlock block(BlockStep step, const char *listName, quint8 writeCommand, QStringList datasets, bool recordIndex,
                  BlockFrames frames, const char *label, const char *openFailure)
{
    return {step,
            QString::fromUtf8(listName),
            writeCommand,
            quint8(writeCommand + kReadOffset),
            std::move(datasets),
            recordIndex,
            frames,
            QString::fromUtf8(label),
            QString::fromUtf8(openFailure)};
}

QList<ConfigBlock> makeBlocks()
{
    using F = BlockFrames;
    using S = BlockStep;
    // Entries follow BlockStep from Secteurs (1) to InitialiseCentrale (19), but the write
    // commands do not: Entrees, fifth, writes with 0x11. Zones vidéo reads the same dataset as
    // Entrées.
    QList<ConfigBlock> blocks{
        block(S::Secteurs, "Secteurs", 0x16, {"Table_secteur"}, true, F::OnePerRow, "Transfert des secteurs.",
              "Erreur ouverture fichier secteurs"),
        block(S::Codes, "Codes", 0x13, {"Table_code"}, true, F::OnePerRow, "Transfert des codes.",
              "Erreur ouverture fichier codes"),
        block(S::Familles, "Familles", 0x14, {"Table_famille"}, true, F::TwoPerRow, "Transfert des familles.",
              "Erreur ouverture fichier familles"),
        block(S::MesAuto, "M.E.S automatique", 0x15, {"Table_mesauto"}, true, F::TwoPerRow,
              "Transfert M.E.S automatique.", "Erreur ouverture fichier horloges M.E.S"),
        block(S::Entrees, "Entrées", 0x11, {"Table_entree"}, true, F::OnePerRow, "Transfert des entrées.",
              "Erreur ouverture fichier entrées"),
        block(S::Sorties, "Sorties", 0x12, {"Table_sortie"}, true, F::OnePerRow, "Transfert des Sorties.",
              "Erreur ouverture fichier sorties"),
        block(S::Claviers, "Claviers", 0x17, {"Table_clavier"}, true, F::OnePerRow, "Transfert des claviers.",
              "Erreur ouverture fichier clavier"),
        block(S::Parametres, "Paramétres", 0x18, {"Table_parametre"}, false, F::OnePerRow, "Transfert des paramétres.",
              "Erreur ouverture fichier paramétres"),
        // The transmitter's items carry a record index in some frames only.
        block(S::Transmetteur, "Transmetteur", 0x19,
              {"Table_CodEnt", "Table_CodCent", "Table_Dest", "Table_Gener", "Table_Gener1"}, true, F::Numbered,
              "Transfert Transmetteur.", "Erreur ouverture fichiers transmetteur"),
        block(S::Imprimante, "Imprimante", 0x1A, {"Table_imprime"}, false, F::OnePerRow, "Transfert imprimante.",
              "Erreur ouverture fichier imprimante"),
        block(S::Belcastrone, "Belcastrone", 0x1B, {"Table_belcrone"}, false, F::OnePerRow, "Transfert belcastrone.",
              "Erreur ouverture fichier belcastrone"),
        block(S::InterfaceGsm, "Interface GSM", 0x1C, {"Table_sarbonel"}, false, F::OnePerRow,
              "Transfert Interface GSM.", "Erreur ouverture fichier Interface GSM"),
        block(S::Badges, "Badges", 0x1D, {"Table_badge"}, true, F::OnePerRow, "Transfert des badges.",
              "Erreur ouverture fichier badges"),
        block(S::LecteursProx, "Lecteur Prox.", 0x1E, {"Table_prox"}, true, F::OnePerRow,
              "Transfert des lecteurs prox.", "Erreur ouverture fichier prox"),
        block(S::ZonesVideo, "Zones vidéo", 0x1F, {"Table_entree"}, true, F::OnePerRow, "Transfert des zones vidéo.",
              "Erreur ouverture fichier zone vidéo"),
        block(S::Reseaux, "Réseaux LAN/WAN", 0x22, {"Table_reseau", "Table_dest_ip", "Table_canal_ip"}, true,
              F::Numbered, "Transfert réseau LAN/WAN.", "Erreur ouverture fichiers réseau LAN/WAN"),
        block(S::Automate, "Automate", 0x24, {"Table_automate"}, true, F::OnePerRow, "Transfert Automate.",
              "Erreur ouverture fichier automate"),
        block(S::Horloges, "Horloges", 0x25, {"Table_horloge"}, true, F::OnePerRow, "Transfert Horloges.",
              "Erreur ouverture fichier horloges"),
        // Sent only: the central starts again from its new configuration.
        {S::InitialiseCentrale,
         QStringLiteral("Initialise centrale"),
         0xFE,
         std::nullopt,
         {},
         false,
         F::SingleFrame,
         QStringLiteral("Transfert Initialise centrale"),
         QString()},
    };
    return blocks;
}

} // namespace

const QList<ConfigBlock> &ConfigBlocks()
{
    // Built on the first call only; C++ runs this initialisation once even when callers arrive
    // concurrently.
    static const QList<ConfigBlock> blocks = makeBlocks();
    return blocks;
}

const ConfigBlock &ConfigBlockOf(BlockStep step)
{
    // Step values start at 1, so Secteurs maps to index 0 and InitialiseCentrale to index 18; a
    // value outside 1..19 is out of range for at().
    return ConfigBlocks().at(int(step) - 1);
}

const ConfigBlock *FindConfigBlock(const QString &listName)
{
    // Scans the 19 blocks in step order and returns the first whose name equals the argument
    // exactly, case included; the pointer refers into the static list.
    for (const ConfigBlock &candidate : ConfigBlocks()) {
        if (candidate.listName == listName)
            return &candidate;
    }
    return nullptr;
}

QString WithFullStop(const QString &text)
{
    // For example "Badges" becomes "Badges." while "Lecteur Prox." stays as it is; an empty text
    // becomes ".".
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}
