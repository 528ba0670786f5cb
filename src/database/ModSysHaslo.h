#pragma once

#include <QByteArray>
#include <QString>

// Passwords of the database's users (dboso.Haslo). A password is never stored or kept in a form it can be
// read back from: the stored form is a salted PBKDF2-HMAC-SHA256 hash of the password's full text
// (UTF-8 of its composed Unicode form, so Polish letters count), "$pbkdf2-sha256$<iterations>$<salt>$<hash>"
// with the salt and hash in base64. An empty password has no stored form: callers store Null.

// Iterations of a newly made stored form.
inline constexpr int HasloIteracje = 120000;

// The stored form of a password; empty text for an empty password.
QString HasloKoduj(const QString& haslo);

// True when the password is the one the stored form was made from. An empty or unreadable stored form
// (Null, a value made by another scheme) never matches.
bool HasloSprawdz(const QString& haslo, const QString& zapisane);

// PBKDF2 with HMAC-SHA256: dlugosc bytes derived from the password bytes and the salt.
QByteArray HasloPbkdf2(const QByteArray& haslo, const QByteArray& sol, int iteracje, int dlugosc);
