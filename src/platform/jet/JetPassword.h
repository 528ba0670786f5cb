#pragma once

#include <QByteArray>
#include <QString>

// Database passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace jet::detail {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
QString hashPassword(const QString& password, int iterations = 100000);
bool verifyPassword(const QString& password, const QString& stored);

} // namespace jet::detail
