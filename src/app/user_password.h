#pragma once

#include <QString>

// The user password that locks the Site menu, kept per user in the
// program's settings (organisation "QUILOR", application "VARNELIS", key
// "Paramétrage/Identifiant", file readable by its owner only).
//
// The stored value is empty (no password), a digest written by this
// program:
//     $pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
// (PBKDF2-HMAC-SHA256 of the UTF-8 text, 16 random salt bytes, 32-byte
// key), or the older form: each character the complement (255 minus its
// code) of the password's character. No typed text complements to the
// marker, whose second character would have to be 0x8F. The older form is
// only read: once its password has been given, the digest replaces it.

bool UserPasswordIsSet();

// True when `typed` is the stored password (case counted); false when no
// password is stored.
bool CheckUserPassword(const QString &typed);

// Stores a new password; an empty text removes the protection. Throws
// UserError when the settings cannot be written; the previous
// value then stays.
void StoreUserPassword(const QString &password);
