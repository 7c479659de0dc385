/*
 * Turns a list of send refusals into the French text that names them. RefusedValuesText runs three
 * steps in order: RefusedValueLine makes one line per refusal, ValueList puts those lines under a
 * title and caps how many are shown, and WithQuotesKeptWhole goes over the finished text. The last
 * step only changes spaces between guillemets, so the title and the count line are left as they
 * are.
 */
#include "transfer/send/refused_values.h"

#include "platform/dbase/windows1252.h"

namespace {

constexpr int MaxValuesNamed = 8;

} // namespace

QString ValueList(const QString &title, const QStringList &lines)
{
    QStringList named = lines.mid(0, MaxValuesNamed);
    // With 11 lines, eight are kept and more is 3, which adds "et 3 autres valeurs." as a ninth
    // line. With 9 lines, the singular line is added instead.
    const qsizetype more = lines.size() - named.size();
    if (more > 0)
        named << (more == 1 ? QStringLiteral("et une autre valeur.")
                            : QStringLiteral("et %1 autres valeurs.").arg(more));
    return title + QStringLiteral(" :\n") + named.join(QLatin1Char('\n'));
}

QString RefusedValueLine(const SendRefusal &refusal)
{
    const QString field = refusal.fieldName() + QStringLiteral(" : ");
    switch (refusal.kind) {
    case SendRefusal::Kind::BadValue:
        // A secret value is never shown, even when it is empty.
        if (refusal.secret)
            return field + QStringLiteral("valeur secrète");
        if (refusal.value.isEmpty())
            return field + QStringLiteral("vide");
        return field + QStringLiteral("« %1 »").arg(dbase::ShownText(refusal.value));
    case SendRefusal::Kind::TextTooLong:
        return field + QStringLiteral("plus des %1 caractères que la centrale accepte").arg(refusal.limit);
    case SendRefusal::Kind::RecordOutsideModel:
    case SendRefusal::Kind::FrameTooLong:
    case SendRefusal::Kind::RowsMissing:
        break;
    }
    // The other kinds, and any kind not handled above, fall back to the refusal's own message.
    return refusal.message();
}

QString RefusedValuesText(const QList<SendRefusal> &refusals)
{
    QStringList lines;
    for (const SendRefusal &refusal : refusals)
        lines << RefusedValueLine(refusal);
    return WithQuotesKeptWhole(ValueList(QStringLiteral("Valeurs refusées à l'envoi vers la centrale"), lines));
}

QString WithQuotesKeptWhole(const QString &text)
{
    QString kept = text;
    bool quoted = false;
    // The loop walks by reference, so each space is replaced in place. Because a newline ends the
    // quoted state, a quote left open on one line does not protect the spaces on the next line.
    for (QChar &c : kept) {
        if (c == u'«')
            quoted = true;
        else if (c == u'»' || c == u'\n')
            quoted = false;
        else if (quoted && c == u' ')
            c = QChar(0x00A0);
    }
    return kept;
}
