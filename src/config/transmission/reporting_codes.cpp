/*
 * Implements the widget-free rules for reporting codes: how a protocol text maps to a
 * ProtocolKind, which columns and COD_CENT.DBF rows a destination uses, and the conversion between
 * a row's four cells and the editor's values. LoadedCode reads cells into editor values and
 * StoredCode writes them back. A voice row keeps word numbers in COD_Dn and COD_Fn and word texts
 * in MOT_1n and MOT_2n; digital rows keep two-digit codes. Word texts and numbers pass through the
 * vocabulary functions of voice_words, and refused values are thrown as UserError.
 */
#include "config/transmission/reporting_codes.h"

#include "platform/dbase/user_error.h"
#include "site/central_models.h"
#include "site/voice_words.h"

namespace {

const QString NotReported = QStringLiteral("NON");
const QString Reported = QStringLiteral("OUI");
const QString Reserved = QStringLiteral("Réservé");
const QString Digital3 = QStringLiteral("DIGITAL 3");

// Appends the destination number to the prefix, e.g. "COD_D" and 3 give "COD_D3".
QString Column(const char *prefix, int destination)
{
    return QLatin1String(prefix) + QString::number(destination);
}

// The text of the list item showing a stored word number; empty when the
// text is no number or the list has no item for it.
QString ListedWord(const QString &stored)
{
    // LoadedCode calls this only after HoldsWordNumber, so "OUI" and the empty text never reach
    // the throw.
    bool isNumber = false;
    const int number = stored.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw UserError(QStringLiteral("Code « %1 » : ce n'est pas un numéro de mot phonique.").arg(stored));
    const std::optional<int> item = MotListIndexFromNumber(number);
    return item ? MotListTexts().at(*item) : QString();
}

bool HoldsWordNumber(const QString &code)
{
    // LoadedCode has already handled "NON", so here only the empty text and "OUI" mean no word
    // number.
    return !code.isEmpty() && code != Reported;
}

// A word of the vocabulary that the lists have no item for.
bool IsUnlistedWord(const QString &code)
{
    bool isNumber = false;
    const int number = code.trimmed().toInt(&isNumber);
    // True for a number that the vocabulary has a text for but that MotListIndexFromNumber cannot
    // place in the list; such a row loads with no first word shown.
    return isNumber && MotText(number) && !MotListIndexFromNumber(number);
}

QString WordNumber(const QString &word)
{
    const std::optional<int> number = MotNumberFromText(word);
    if (!number)
        throw UserError(QStringLiteral("Le mot « %1 » n'a pas de numéro dans le vocabulaire de la centrale : "
                                       "choisissez-en un autre.")
                            .arg(word));
    return QString::number(*number);
}

} // namespace

ProtocolKind ProtocolKindOf(const QString &protocol)
{
    // The protocol texts are matched exactly, case included.
    if (protocol == QLatin1String("PHONIQUE"))
        return ProtocolKind::Voice;
    if (protocol == QLatin1String("DIGITAL 7"))
        return ProtocolKind::Digital7;
    static const QStringList sia{"DIGIT SIA N1", "DIGIT SIA N2", "DIGIT SIA N3", "DIGIT CID"};
    if (sia.contains(protocol))
        return ProtocolKind::SiaOrCid;
    return ProtocolKind::Digital;
}

QStringList CodeColumns(int destination)
{
    return {Column("COD_D", destination), Column("COD_F", destination), Column("MOT_1", destination),
            Column("MOT_2", destination)};
}

QStringList ShownCodeColumns(ProtocolKind kind, int destination)
{
    const QStringList all = CodeColumns(destination);
    switch (kind) {
    case ProtocolKind::Voice:
        return all;
    case ProtocolKind::Digital7:
        // Digital7 shows COD_Dn and COD_Fn; SiaOrCid and Digital leave the switch and show only
        // COD_Dn.
        return all.mid(0, 2);
    case ProtocolKind::SiaOrCid:
    case ProtocolKind::Digital:
        break;
    }
    return all.mid(0, 1);
}

QString CentraleRowsSql(const QString &protocol, const QString &siteVersion)
{
    // For example: PHONIQUE keeps only PHONIQUE rows; DIGITAL 3 with GSM adds DIGITAL and DIGIT
    // 204; any other protocol without GSM keeps PHONIQUE, DIGITAL and DIGITAL 7 rows.
    const QString all = QStringLiteral("SELECT * FROM COD_CENT.DBF");
    if (ProtocolKindOf(protocol) == ProtocolKind::Voice)
        return all + QStringLiteral(" WHERE PROT = \"PHONIQUE\"");
    // The events of the GSM interface and the network module ("DIGIT 204",
    // "DIGIT 206") exist on the centrals that know them.
    if (protocol == Digital3) {
        return all + (GsmAllowed(siteVersion)
                          ? QStringLiteral(" WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\", \"DIGIT 204\")")
                          : QStringLiteral(" WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\")"));
    }
    if (GsmAllowed(siteVersion))
        return all;
    return all + QStringLiteral(" WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\", \"DIGITAL 7\")");
}

ProtocolKind EventKind(const QString &protocol, const QString &event)
{
    static const QStringList withoutCode{"M/A TOTALE", "TEST CYCLIQ. RTC", "TEST DEMANDE RTC"};
    // Only the listed events of DIGITAL 3 are changed; every other event takes its protocol's
    // kind.
    if (protocol == Digital3 && withoutCode.contains(event))
        return ProtocolKind::SiaOrCid;
    return ProtocolKindOf(protocol);
}

CodeEditorValues LoadedCode(ProtocolKind kind, const ReportingCode &stored)
{
    CodeEditorValues values;
    // "NON" returns the default values: not transmitted, with every text empty.
    if (stored.code == NotReported)
        return values;
    values.transmitted = true;
    switch (kind) {
    case ProtocolKind::Voice:
        if (HoldsWordNumber(stored.code))
            values.firstWord = ListedWord(stored.code);
        // A second word is loaded only when the first one shows, as the editor hides the second
        // list while the first is empty.
        if (!values.firstWord.isEmpty() && HoldsWordNumber(stored.endCode))
            values.secondWord = ListedWord(stored.endCode);
        break;
    case ProtocolKind::SiaOrCid:
        break;
    case ProtocolKind::Digital7:
        values.endCode = stored.endCode;
        // Digital7 takes the end code, then falls through to take the start code like Digital.
        [[fallthrough]];
    case ProtocolKind::Digital:
        values.startCode = stored.code;
        break;
    }
    return values;
}

ReportingCode StoredCode(ProtocolKind kind, const CodeEditorValues &values, const ReportingCode &loaded)
{
    // The result starts as the not-reported row and is returned as it is when nothing fills it.
    ReportingCode stored{NotReported, {}, {}, {}};
    if (!values.transmitted)
        return stored;
    switch (kind) {
    case ProtocolKind::Voice: {
        // An empty first word over an unlisted stored word returns the loaded cells unchanged, so
        // the row can be saved without choosing another word.
        if (values.firstWord.isEmpty() && IsUnlistedWord(loaded.code))
            return loaded;
        // A second word follows a first one; a reserved word is no word.
        QString first = values.firstWord == Reserved ? QString() : values.firstWord;
        QString second = first.isEmpty() || values.secondWord == Reserved ? QString() : values.secondWord;
        // With no first word (an empty one or "Réservé"), the event is reported without a word:
        // "OUI".
        stored.code = first.isEmpty() ? Reported : WordNumber(first);
        if (!second.isEmpty())
            stored.endCode = WordNumber(second);
        stored.firstWord = first;
        stored.secondWord = second;
        return stored;
    }
    case ProtocolKind::SiaOrCid:
        stored.code = Reported;
        return stored;
    case ProtocolKind::Digital7: {
        const QString start = TwoDigitCode(values.startCode);
        // No start code, or 00, stores "NON".
        if (start.isEmpty() || start == QLatin1String("00"))
            return stored;
        stored.code = start;
        stored.endCode = Digital7EndCode(values.endCode);
        return stored;
    }
    case ProtocolKind::Digital: {
        const QString code = TwoDigitCode(values.startCode);
        // An empty code leaves "NON", so a digital row without a code is not reported.
        if (!code.isEmpty())
            stored.code = code;
        return stored;
    }
    }
    return stored;
}

QString TwoDigitCode(const QString &typed)
{
    const QString digits = typed.trimmed();
    bool isNumber = false;
    const int value = digits.toInt(&isNumber);
    // Traces: "5" gives value 5 and size 1, so it returns "05"; "12" is returned as it is; "ab"
    // and "" fail toInt and come back unchanged.
    if (!isNumber || value >= 10 || digits.size() >= 2)
        return digits;
    return QStringLiteral("0") + QString::number(value);
}

QString Digital7EndCode(const QString &typed)
{
    const QString code = TwoDigitCode(typed);
    // For example, "0" pads to "00" and becomes "09"; "" also gives "09"; "7" gives "07".
    return code.isEmpty() || code == QLatin1String("00") ? QStringLiteral("09") : code;
}
