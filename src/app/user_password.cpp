/*
 * Checks and stores the user password under one key of the per-user settings. StoredValue reads
 * that key, and a settings error counts as no password. CheckUserPassword picks the comparison by
 * the value's leading marker: a PBKDF2-SHA256 digest is recomputed from its own iteration count
 * and salt, while the older complement form is compared character by character. A right answer
 * against the older form calls StoreUserPassword, which writes a fresh digest in its place.
 * StoreUserPassword limits the folder and the file to their owner around the write.
 */
#include "app/user_password.h"

#include "platform/dbase/user_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include <sys/stat.h>

namespace {

const QString passwordKey = QStringLiteral("Paramétrage/Identifiant");
const QString digestMarker = QStringLiteral("$pbkdf2-sha256$");
constexpr int digestIterations = 100000;
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;

QString StoredValue()
{
    // A read error gives an empty value, so UserPasswordIsSet reports false and CheckUserPassword
    // refuses every text.
    QSettings settings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
    if (settings.status() != QSettings::NoError)
        return {};
    return settings.value(passwordKey).toString();
}

QByteArray DeriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              keyBytes);
}

bool MatchesDigest(const QString &stored, const QString &typed)
{
    // After the marker the value splits into iterations, salt and key, so "100000$<salt>$<key>"
    // gives three parts; any other count is no match.
    const QStringList parts = stored.mid(digestMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[2].toLatin1());
    // An empty key part never matches, whatever the salt and iterations.
    return !key.isEmpty() && DeriveKey(typed, salt, iterations) == key;
}

bool MatchesOlderForm(const QString &stored, const QString &typed)
{
    if (stored.size() != typed.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Each stored character must be 255 minus the typed one: typed "A" (65) matches stored
        // code 190, and a stored code above 255 matches nothing.
        if (stored[i].unicode() > 255 || 255 - stored[i].unicode() != typed[i].unicode())
            return false;
    }
    return true;
}

} // namespace

bool UserPasswordIsSet()
{
    return !StoredValue().isEmpty();
}

bool CheckUserPassword(const QString &typed)
{
    const QString stored = StoredValue();
    if (stored.isEmpty())
        return false;
    if (stored.startsWith(digestMarker))
        return MatchesDigest(stored, typed);
    if (!MatchesOlderForm(stored, typed))
        return false;
    try {
        StoreUserPassword(typed);
    } catch (const UserError &) {
        // The older form stays until a later check can replace it.
    }
    return true;
}

void StoreUserPassword(const QString &password)
{
    QString value;
    if (!password.isEmpty()) {
        QByteArray salt(saltBytes, Qt::Uninitialized);
        // Four 32-bit words fill the 16 salt bytes.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltBytes / 4);
        value = digestMarker + QString::number(digestIterations) + QLatin1Char('$') +
                QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
                QString::fromLatin1(DeriveKey(password, salt, digestIterations).toBase64());
    }
    QSettings settings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
    // Owner-only from the start: the folder before the file is written, and
    // the file as it is created, never readable by others even for a moment.
    const QString folder = QFileInfo(settings.fileName()).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings.setValue(passwordKey, value);
    // Clears the group and other bits for the file that sync creates; the previous mask comes back
    // right after.
    const mode_t previousMask = ::umask(S_IRWXG | S_IRWXO);
    settings.sync();
    ::umask(previousMask);
    if (settings.status() != QSettings::NoError)
        throw UserError(QStringLiteral("Impossible d'enregistrer le mot de passe."));
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}
