/*
 * Parses the two statement forms the program accepts, SELECT * FROM file with an optional WHERE
 * column = value or column IN (values), and ALTER TABLE 'file' ADD column CHAR(n); anything else
 * throws SqlNotSupported naming the whole statement. SqlReader walks the text once from left to
 * right, skipping white space before each token and matching every token where the previous one
 * ended. A parsed SqlCondition then tests a row of a table, or a detached record, by the stored
 * text of its column, either as exact text or as a number.
 */
#include "localsql.h"

#include "dberror.h"

#include <QRegularExpression>

namespace dbase {

namespace {

// The widest character column an ALTER may add; widths from 1 to 254 pass.
constexpr int kMaxCharWidth = 254;

// A strict left-to-right reader of one statement; any surprise means the
// statement is outside the subset.
class SqlReader {
public:
    explicit SqlReader(const QString &sql)
        : m_sql(sql)
    {
    }

    [[noreturn]] void fail() const
    {
        throw DbError(DbError::Kind::SqlNotSupported, QStringLiteral("Requête SQL non reconnue : %1").arg(m_sql));
    }

    bool atEnd()
    {
        skipSpaces();
        return m_pos >= m_sql.size();
    }

    // Matches a keyword or symbol (case-insensitive); a keyword must not run
    // into a following name character.
    bool accept(QStringView word)
    {
        skipSpaces();
        // The keyword or symbol is matched case-insensitively at the current position only, never
        // further on.
        if (!QStringView(m_sql).mid(m_pos).startsWith(word, Qt::CaseInsensitive))
            return false;
        const qsizetype end = m_pos + word.size();
        // Only a word ending in a letter needs a boundary, so "IN" does not match the start of
        // "INDEX", while a symbol such as "(" may be followed by anything.
        if (word.back().isLetter() && end < m_sql.size() && isNameChar(m_sql.at(end)))
            return false;
        m_pos = end;
        return true;
    }

    void expect(QStringView word)
    {
        if (!accept(word))
            fail();
    }

    QString take(const QRegularExpression &pattern)
    {
        skipSpaces();
        // Anchoring at the offset makes the pattern start exactly at m_pos; without it the match
        // could skip over unexpected text. A zero-length match counts as failure too.
        const auto match =
            pattern.match(m_sql, m_pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch() || match.capturedLength() == 0)
            fail();
        m_pos += match.capturedLength();
        return match.captured();
    }

    QString name() { return take(namePattern()); }
    QString fileName() { return take(filePattern()); }
    QString number() { return take(numberPattern()); }

    // A text constant in double quotes; it holds no double quote of its own.
    QString text()
    {
        const QString quoted = take(textPattern());
        // The quotes are dropped; there is no escape, so a value cannot hold a double quote.
        return quoted.mid(1, quoted.size() - 2);
    }

    bool peekText()
    {
        skipSpaces();
        return m_pos < m_sql.size() && m_sql.at(m_pos) == u'"';
    }

private:
    // Held by reference: the reader must not outlive the string it was built on.
    const QString &m_sql;
    qsizetype m_pos = 0;

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    void skipSpaces()
    {
        while (m_pos < m_sql.size() && m_sql.at(m_pos).isSpace())
            ++m_pos;
    }

    static const QRegularExpression &namePattern()
    {
        static const QRegularExpression p(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        return p;
    }
    static const QRegularExpression &filePattern()
    {
        // A file name may hold dots and dashes but no path separator or space, and cannot start
        // with a dot or dash.
        static const QRegularExpression p(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_.-]*"));
        return p;
    }
    static const QRegularExpression &numberPattern()
    {
        // The lookahead refuses a number that runs on, so "12abc" or "1." fails instead of
        // yielding "12" or "1".
        static const QRegularExpression p(QStringLiteral("-?\\d+(\\.\\d+)?(?![A-Za-z0-9_.])"));
        return p;
    }
    static const QRegularExpression &textPattern()
    {
        static const QRegularExpression p(QStringLiteral("\"[^\"]*\""));
        return p;
    }
};

SqlCondition readCondition(SqlReader &reader)
{
    SqlCondition condition;
    condition.column = reader.name();
    if (reader.accept(u"=")) {
        // The first value decides whether the whole condition is text or numeric; in "IN (1,
        // \"a\")" the second value fails the number pattern and the statement is refused.
        condition.numeric = !reader.peekText();
        condition.values.append(condition.numeric ? reader.number() : reader.text());
        return condition;
    }
    reader.expect(u"IN");
    reader.expect(u"(");
    condition.numeric = !reader.peekText();
    // At least one value is read; a trailing comma fails because a value must follow it.
    do {
        condition.values.append(condition.numeric ? reader.number() : reader.text());
    } while (reader.accept(u","));
    reader.expect(u")");
    return condition;
}

} // namespace

bool SqlCondition::matches(const DbfFile &file, const DbfRecord &record) const
{
    // The column is looked up on each test, so an unknown column throws NoSuchField when rows are
    // tested, not when the statement is parsed.
    return matchesValue(file.text(record, columnIn(file)));
}

bool SqlCondition::matches(const DbfFile &file, int row) const
{
    return matchesValue(file.text(row, columnIn(file)));
}

int SqlCondition::columnIn(const DbfFile &file) const
{
    const int field = file.fieldIndex(column);
    if (field < 0)
        throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : %1").arg(column));
    return field;
}

bool SqlCondition::matchesValue(const QString &value) const
{
    // Text values compare exactly, case included, against the stored text, e.g. a character column
    // without its trailing blanks.
    if (!numeric)
        return values.contains(value);
    bool ok = false;
    // A stored text that is no number, such as a blank value, never matches; otherwise values
    // compare as doubles, so a stored "5.00" matches 5.
    const double number = value.toDouble(&ok);
    if (!ok)
        return false;
    return std::any_of(values.begin(), values.end(), [number](const QString &v) { return v.toDouble() == number; });
}

SqlStatement parseSql(const QString &sql)
{
    SqlReader reader(sql);
    if (reader.accept(u"SELECT")) {
        SelectStatement select;
        // Only "*" is accepted as the column list.
        reader.expect(u"*");
        reader.expect(u"FROM");
        select.fileName = reader.fileName();
        if (reader.accept(u"WHERE"))
            select.where = readCondition(reader);
        // Any text left after the table name or condition refuses the statement.
        if (!reader.atEnd())
            reader.fail();
        return select;
    }
    if (reader.accept(u"ALTER")) {
        AlterAddStatement alter;
        reader.expect(u"TABLE");
        // ALTER takes the file name in single quotes, while SELECT takes it bare.
        reader.expect(u"'");
        alter.fileName = reader.fileName();
        reader.expect(u"'");
        reader.expect(u"ADD");
        alter.column = reader.name();
        reader.expect(u"CHAR");
        reader.expect(u"(");
        bool ok = false;
        // A negative width, a decimal such as "2.5" (toInt fails) or a width over 254 refuses the
        // statement, as does any text after the closing parenthesis.
        alter.width = reader.number().toInt(&ok);
        reader.expect(u")");
        if (!ok || alter.width < 1 || alter.width > kMaxCharWidth || !reader.atEnd())
            reader.fail();
        return alter;
    }
    // Any statement that starts with neither keyword is refused; fail never returns, so no value
    // is needed here.
    reader.fail();
}

} // namespace dbase
