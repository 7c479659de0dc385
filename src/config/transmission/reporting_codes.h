#pragma once

#include <QString>
#include <QStringList>

// The reporting codes of the transmitter's destinations, as rules without
// widgets. COD_CENT.DBF (the central's events) and COD_ENT.DBF (the inputs)
// hold four cells per destination n: COD_Dn ("NON" not reported, "OUI"
// reported without a code, else a code or the first word's number), COD_Fn
// (the end code or the second word's number), MOT_1n and MOT_2n (the
// words' texts).

// How a destination's protocol reports an event.
enum class ProtocolKind {
    Voice,    // "PHONIQUE": up to two words of the central's vocabulary
    SiaOrCid, // the protocol codes the event itself: reported or not
    Digital7, // a start and an end code
    Digital,  // one code; every other text, the empty one included
};
ProtocolKind ProtocolKindOf(const QString &protocol);

// COD_Dn, COD_Fn, MOT_1n and MOT_2n of destination n (1 to 4).
QStringList CodeColumns(int destination);
// The columns of destination n that the code grid shows.
QStringList ShownCodeColumns(ProtocolKind kind, int destination);

// The statement choosing the COD_CENT.DBF rows a destination sees: its own
// protocol's family of events, or all of them for a digital destination of
// a central that knows the GSM and network events.
//
// "DIGITAL 3", which a central may report and its configuration read back
// may hold although the protocol list does not offer it, has events of its
// own: the voice and digital ones and, on those centrals, the GSM ones; its
// arming and RTC test events are reported or not, without a code.
QString CentraleRowsSql(const QString &protocol, const QString &siteVersion);
// How a destination reports one of the central's events (its DESCRIPTIF).
ProtocolKind EventKind(const QString &protocol, const QString &event);

// One destination's four cells of a row.
struct ReportingCode {
    QString code;
    QString endCode;
    QString firstWord;
    QString secondWord;
    bool operator==(const ReportingCode &) const = default;
};

// What the code editor holds: the transmission choice, the two word lists'
// texts and the two code edits.
struct CodeEditorValues {
    bool transmitted = false;
    QString firstWord;
    QString secondWord;
    QString startCode;
    QString endCode;
    bool operator==(const CodeEditorValues &) const = default;
};

// The editor's values for a stored row. A word number the list lacks
// shows no word; a voice code that is no number throws UserError.
CodeEditorValues LoadedCode(ProtocolKind kind, const ReportingCode &stored);

// The cells "&Valider" writes. Not transmitted is "NON" with nothing else;
// "Réservé" is never stored; a code below 10 gets its leading zero; the
// end code of "DIGITAL 7" is "09" unless one is given. A word with no number
// in the vocabulary throws UserError: it is never stored under another one.
// A voice row whose first word the lists cannot show (word 104) keeps its
// words, as `loaded` holds them, until another first word is chosen.
ReportingCode StoredCode(ProtocolKind kind, const CodeEditorValues &values, const ReportingCode &loaded = {});

// A typed code as stored once its edit is left: "5" becomes "05".
QString TwoDigitCode(const QString &typed);
// The end code of "DIGITAL 7" for a typed one: "09" when none is given or
// for 00, which the protocol does not know.
QString Digital7EndCode(const QString &typed);
