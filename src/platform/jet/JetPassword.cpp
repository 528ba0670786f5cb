/*
 * Derives, stores and checks password hashes with PBKDF2 over an HMAC-SHA256 built here from two
 * SHA-256 hashes. hashPassword draws a random salt and formats
 * "pbkdf2-sha256$iterations$salt$hash"; verifyPassword parses that string and reruns pbkdf2Sha256
 * with the stored salt, iteration count and hash length.
 */
#include "JetPassword.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace jet::detail {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    constexpr int block = 64;
    QByteArray key = password;
    // HMAC key rule: a key longer than the 64-byte SHA-256 block is first hashed to 32 bytes, then
    // any key is zero-padded to 64.
    if (key.size() > block)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(block, '\0');
    QByteArray ipad(block, '\0');
    QByteArray opad(block, '\0');
    for (int i = 0; i < block; ++i) {
        ipad[i] = char(key[i] ^ 0x36);
        opad[i] = char(key[i] ^ 0x5c);
    }
    QCryptographicHash inner(QCryptographicHash::Sha256);
    QCryptographicHash outer(QCryptographicHash::Sha256);
    auto hmac = [&](const QByteArray& msg) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(msg);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.resultView());
        return QByteArray(outer.resultView().toByteArray());
    };
    QByteArray out;
    // Each block yields 32 bytes and starts from salt plus a 4-byte big-endian index counting from
    // 1; a length of 40 takes two blocks cut to 40.
    for (quint32 blockIndex = 1; out.size() < length; ++blockIndex) {
        QByteArray msg = salt;
        msg.append(char(blockIndex >> 24))
            .append(char(blockIndex >> 16))
            .append(char(blockIndex >> 8))
            .append(char(blockIndex));
        QByteArray u = hmac(msg);
        QByteArray t = u;
        // Each further HMAC is XORed into t, so an iteration count of 1 or less leaves t as the
        // first HMAC.
        for (int i = 1; i < iterations; ++i) {
            u = hmac(u);
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The stored hash's own length sets how much to derive, so hashes of any length verify.
    const QByteArray actual = pbkdf2Sha256(password.toUtf8(), salt, iterations, int(expected.size()));
    // An empty stored hash is refused; otherwise an empty derivation would match any password.
    if (actual.size() != expected.size() || expected.isEmpty())
        return false;
    // Differences are OR-ed over every byte, with no early exit at the first mismatch.
    char diff = 0;
    for (int i = 0; i < actual.size(); ++i)
        diff |= char(actual[i] ^ expected[i]);
    return diff == 0;
}

} // namespace jet::detail
