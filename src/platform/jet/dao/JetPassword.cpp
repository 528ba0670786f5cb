/*
 * Derives, stores and checks salted PBKDF2-HMAC-SHA256 password records. pbkdf2Sha256 computes the
 * first HMAC of each block with QCryptographicHash. Every later iteration goes through the local
 * SHA-256 compression: the key's inner and outer pad blocks are compressed once into saved states,
 * and finish32 completes each 32-byte HMAC step from them. hashPassword draws a random 16-byte
 * salt and writes the record text. verifyPassword and requirePassword both parse that text first,
 * so a malformed record is refused before any key is derived.
 */
#include "JetPassword.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>
#include <optional>

namespace jet::detail {

namespace {

// SHA-256 compression, so that PBKDF2 can start every HMAC from the saved pad states.
struct Sha256State
{
    quint32 h[8];
};

constexpr quint32 kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31, since a shift by 32 is undefined for a 32-bit value; every call here passes
// a constant in that range.
constexpr quint32 rotr(quint32 x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// The block is read as sixteen big-endian words and expanded to 64. The round results are then
// added onto the previous state rather than replacing it.
void compress(Sha256State& st, const unsigned char* block)
{
    quint32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = quint32(block[i * 4]) << 24 | quint32(block[i * 4 + 1]) << 16 |
               quint32(block[i * 4 + 2]) << 8 | quint32(block[i * 4 + 3]);
    for (int i = 16; i < 64; ++i) {
        const quint32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const quint32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    quint32 a = st.h[0], b = st.h[1], c = st.h[2], d = st.h[3], e = st.h[4], f = st.h[5], g = st.h[6],
            h = st.h[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        const quint32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    st.h[0] += a;
    st.h[1] += b;
    st.h[2] += c;
    st.h[3] += d;
    st.h[4] += e;
    st.h[5] += f;
    st.h[6] += g;
    st.h[7] += h;
}

// Finishes a hash whose state has absorbed one 64-byte block, with a 32-byte message.
void finish32(const Sha256State& start, const unsigned char* msg, unsigned char* out)
{
    unsigned char block[64] = {};
    std::memcpy(block, msg, 32);
    // 0x80 marks the end of the message; the zeros up to byte 56 complete the padding, and a
    // 32-byte message leaves room for it in one block.
    block[32] = 0x80;
    // The length counts every byte hashed since the initial state: the 64-byte pad block already
    // absorbed plus the 32-byte message. That is 96 bytes or 768 bits, so block[62] gets 0x03 and
    // block[63] gets 0x00.
    const quint64 bits = (64 + 32) * 8;
    for (int i = 0; i < 8; ++i)
        block[63 - i] = static_cast<unsigned char>(bits >> (8 * i));
    Sha256State st = start;
    compress(st, block);
    for (int i = 0; i < 8; ++i) {
        out[i * 4] = static_cast<unsigned char>(st.h[i] >> 24);
        out[i * 4 + 1] = static_cast<unsigned char>(st.h[i] >> 16);
        out[i * 4 + 2] = static_cast<unsigned char>(st.h[i] >> 8);
        out[i * 4 + 3] = static_cast<unsigned char>(st.h[i]);
    }
}

// The key is zero-padded to 64 bytes, XORed with pad and compressed once, giving the state after
// the first block of the inner (0x36) or outer (0x5c) HMAC hash.
Sha256State padState(const QByteArray& key, unsigned char pad)
{
    Sha256State st = {
        {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}};
    unsigned char block[64];
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>((i < key.size() ? key[i] : 0) ^ pad);
    compress(st, block);
    return st;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // A key longer than the 64-byte block is replaced by its 32-byte SHA-256, as HMAC requires.
    QByteArray key = password;
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    const Sha256State inner = padState(key, 0x36);
    const Sha256State outer = padState(key, 0x5c);
    QByteArray ipad(64, '\0');
    QByteArray opad(64, '\0');
    for (int i = 0; i < 64; ++i) {
        ipad[i] = char((i < key.size() ? key[i] : 0) ^ 0x36);
        opad[i] = char((i < key.size() ? key[i] : 0) ^ 0x5c);
    }
    QByteArray out;
    // Each pass adds one 32-byte block. For length 40, blocks 1 and 2 give 64 bytes and left(40)
    // keeps 40. A length of zero or less makes no block and returns empty.
    for (quint32 blockIndex = 1; out.size() < length; ++blockIndex) {
        // U1 = HMAC(password, salt || INT(blockIndex)) with the general hash.
        QByteArray msg = salt;
        msg.append(char(blockIndex >> 24)).append(char(blockIndex >> 16)).append(char(blockIndex >> 8));
        msg.append(char(blockIndex));
        const QByteArray innerHash = QCryptographicHash::hash(ipad + msg, QCryptographicHash::Sha256);
        const QByteArray u1 = QCryptographicHash::hash(opad + innerHash, QCryptographicHash::Sha256);
        unsigned char u[32];
        unsigned char t[32];
        unsigned char tmp[32];
        std::memcpy(u, u1.constData(), 32);
        std::memcpy(t, u, 32);
        // Each U_i is the HMAC of U_{i-1}, computed from the saved states and XORed into t. With
        // iterations of 1 or less the loop does not run, and the block is U1 alone.
        for (int i = 1; i < iterations; ++i) {
            finish32(inner, u, tmp);
            finish32(outer, tmp, u);
            for (int k = 0; k < 32; ++k)
                t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char*>(t), 32);
    }
    return out.left(length);
}

QString hashPassword(const QString& password, int iterations)
{
    // The record stores the count it was made with, and verifyPassword uses that count rather than
    // the default.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

namespace {

constexpr int kHashLength = 32;
constexpr int kMaxIterations = 10000000;

struct PasswordRecord
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<PasswordRecord> parseRecord(const QString& stored)
{
    // The split must give exactly four parts with the scheme name first, so an extra '$' anywhere
    // is refused.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    PasswordRecord r;
    bool ok = false;
    r.iterations = parts[1].toInt(&ok);
    if (!ok || r.iterations < 1 || r.iterations > kMaxIterations)
        return std::nullopt;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The salt may be of any non-empty length. The hash must be exactly 32 bytes, which
    // verifyPassword's byte loop relies on.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashLength)
        return std::nullopt;
    r.salt = salt.decoded;
    r.hash = hash.decoded;
    return r;
}

} // namespace

bool passwordRecordValid(const QString& stored)
{
    return parseRecord(stored).has_value();
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const std::optional<PasswordRecord> r = parseRecord(stored);
    if (!r)
        return false;
    const QByteArray actual = pbkdf2Sha256(password.toUtf8(), r->salt, r->iterations, kHashLength);
    // The differences of all 32 bytes are ORed together and tested once, so the loop runs the same
    // length wherever the bytes differ.
    char diff = 0;
    for (int i = 0; i < kHashLength; ++i)
        diff |= char(actual[i] ^ r->hash[i]);
    return diff == 0;
}

void requirePassword(const QString& password, const QString& stored, const QString& source)
{
    if (stored.isEmpty())
        return;
    // The record's form is checked first, so a damaged record is reported as damaged, not as a
    // wrong password.
    if (!passwordRecordValid(stored))
        raise(ErrPasswordRecordDamaged, source);
    if (!verifyPassword(password, stored))
        raise(ErrWrongPassword, source);
}

} // namespace jet::detail
