/*
 * Turns a password into a self-describing stored string and checks a password against such a
 * string. HasloKoduj draws 16 salt bytes from the system generator and runs HasloPbkdf2 over the
 * password's NFC-composed UTF-8 bytes with HasloIteracje rounds. It then joins the tag, the round
 * count, the salt and the 32-byte hash with '$'. HasloSprawdz splits a stored string, validates
 * every field, recomputes the hash with the stored salt and count, and compares it byte by byte.
 * HasloPbkdf2 drives the Hmac helper, which prepares both padded keys once, so each round costs
 * only two SHA-256 passes.
 */
#include "ModSysHaslo.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <cstring>
#include <iterator>

namespace {

const QLatin1String Znacznik("pbkdf2-sha256");
constexpr int DlugoscSoli = 16;
constexpr int DlugoscSkrotu = 32;
constexpr int BlokSha256 = 64;

constexpr auto Base64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray HasloBajty(const QString& haslo)
{
    // Composing to NFC first gives the same bytes, and so the same hash, whether a letter was
    // typed precomposed or as a base letter plus a combining mark.
    return haslo.normalized(QString::NormalizationForm_C).toUtf8();
}

// HMAC-SHA256 with the key's pads prepared once.
class Hmac
{
public:
    explicit Hmac(QByteArray klucz)
    {
        // A key longer than the 64-byte SHA-256 block is first hashed down to 32 bytes. The resize
        // then zero-pads any key to exactly 64 bytes, so the XOR loop always covers a full block.
        if (klucz.size() > BlokSha256)
            klucz = QCryptographicHash::hash(klucz, QCryptographicHash::Sha256);
        klucz.resize(BlokSha256, '\0');
        m_wew = klucz;
        m_zew = klucz;
        for (int i = 0; i < BlokSha256; ++i) {
            m_wew[i] = char(m_wew[i] ^ 0x36);
            m_zew[i] = char(m_zew[i] ^ 0x5c);
        }
    }

    // wynik = HMAC(a + b); wynik may be a or b.
    void licz(QByteArrayView a, QByteArrayView b, char* wynik)
    {
        m_h.reset();
        m_h.addData(m_wew);
        m_h.addData(a);
        m_h.addData(b);
        const QByteArrayView wew = m_h.resultView();
        // The inner digest is copied out before the reset, because resultView points into the hash
        // object's own state. Since wynik is written only at the very end, after a and b have been
        // read, it may alias either input.
        std::memcpy(m_bufor, wew.data(), DlugoscSkrotu);
        m_h.reset();
        m_h.addData(m_zew);
        m_h.addData(QByteArrayView(m_bufor, DlugoscSkrotu));
        std::memcpy(wynik, m_h.resultView().data(), DlugoscSkrotu);
    }

private:
    QCryptographicHash m_h{QCryptographicHash::Sha256};
    QByteArray m_wew;
    QByteArray m_zew;
    char m_bufor[DlugoscSkrotu];
};

} // namespace

QByteArray HasloPbkdf2(const QByteArray& haslo, const QByteArray& sol, int iteracje, int dlugosc)
{
    Hmac hmac(haslo);
    QByteArray wynik;
    // Blocks are numbered from 1 and encoded big-endian, as PBKDF2 requires. Each pass adds 32
    // bytes. A dlugosc of zero or less never enters the loop and yields an empty result.
    for (quint32 blok = 1; wynik.size() < dlugosc; ++blok) {
        const char numer[4] = {char(blok >> 24), char(blok >> 16), char(blok >> 8), char(blok)};
        char u[DlugoscSkrotu];
        char t[DlugoscSkrotu];
        hmac.licz(sol, QByteArrayView(numer, 4), u);
        std::memcpy(t, u, DlugoscSkrotu);
        // With iteracje of 1 (or less), T stays equal to the first U.
        for (int i = 1; i < iteracje; ++i) {
            // Each round feeds the previous U back in as the only data and overwrites u in place,
            // which licz allows.
            hmac.licz(QByteArrayView(u, DlugoscSkrotu), {}, u);
            for (int j = 0; j < DlugoscSkrotu; ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        wynik.append(t, DlugoscSkrotu);
    }
    // For example, dlugosc 40 runs blocks 1 and 2, giving 64 bytes, and the truncate keeps the
    // first 40.
    wynik.truncate(dlugosc);
    return wynik;
}

QString HasloKoduj(const QString& haslo)
{
    if (haslo.isEmpty())
        return QString();
    // Four 32-bit words give the 16 salt bytes. Their in-memory byte order does not matter,
    // because the salt is stored exactly as taken.
    quint32 losowe[DlugoscSoli / 4];
    QRandomGenerator::system()->generate(std::begin(losowe), std::end(losowe));
    const QByteArray sol(reinterpret_cast<const char*>(losowe), DlugoscSoli);
    const QByteArray skrot = HasloPbkdf2(HasloBajty(haslo), sol, HasloIteracje, DlugoscSkrotu);
    // Base64 without padding makes the salt 22 characters and the hash 43, e.g.
    // "$pbkdf2-sha256$120000$" followed by those two fields joined by '$'.
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(Znacznik)
        .arg(HasloIteracje)
        .arg(QString::fromLatin1(sol.toBase64(Base64)), QString::fromLatin1(skrot.toBase64(Base64)));
}

bool HasloSprawdz(const QString& haslo, const QString& zapisane)
{
    // "", "pbkdf2-sha256", iterations, salt, hash
    const QList<QStringView> czesci = QStringView(zapisane).split(u'$');
    // The string starts with '$', so a valid one splits into exactly five parts, the first of them
    // empty.
    if (czesci.size() != 5 || !czesci[0].isEmpty() || czesci[1] != Znacznik)
        return false;
    bool ok = false;
    const int iteracje = czesci[2].toInt(&ok);
    // The upper bound caps how much work a stored count can demand.
    if (!ok || iteracje < 1 || iteracje > 10000000)
        return false;
    const auto sol =
        QByteArray::fromBase64Encoding(czesci[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto skrot =
        QByteArray::fromBase64Encoding(czesci[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any base64 error, an empty salt or a hash that is not exactly 32 bytes rejects the string. A
    // salt of any other non-zero length is accepted.
    if (!sol || !skrot || sol.decoded.isEmpty() || skrot.decoded.size() != DlugoscSkrotu)
        return false;
    const QByteArray licz = HasloPbkdf2(HasloBajty(haslo), sol.decoded, iteracje, DlugoscSkrotu);
    // Compares every byte, so the time does not tell where the first difference lies.
    unsigned char roznica = 0;
    for (int i = 0; i < DlugoscSkrotu; ++i)
        roznica |= static_cast<unsigned char>(licz[i] ^ skrot.decoded[i]);
    return roznica == 0;
}
