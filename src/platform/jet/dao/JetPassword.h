#pragma once

#include <QByteArray>
#include <QString>

// Database passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace jet::detail {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
QString hashPassword(const QString& password, int iterations = 100000);
// False for a wrong password and for a record that is not one hashPassword writes (a 32-byte hash).
bool verifyPassword(const QString& password, const QString& stored);
// True when the record has the form hashPassword writes: the iteration count within bounds, a salt and
// a hash of 32 bytes. Checked before any key is derived, so a damaged record costs no time.
bool passwordRecordValid(const QString& stored);
// Raises ErrPasswordRecordDamaged for a damaged record and ErrWrongPassword for a wrong password; an
// empty record lets any password through.
void requirePassword(const QString& password, const QString& stored, const QString& source);

} // namespace jet::detail
