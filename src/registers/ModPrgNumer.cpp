/*
 * Queries on register tables whose key field is named after a table. Each query checks the table
 * name with nazwaTabeli, builds the key field with poleKlucza, binds the key as a 32-bit integer
 * from kluczLiczba and opens a snapshot. Any throw inside, these checks included, is caught by the
 * public function, which reports it (or, in NumDokKlucz, ignores it) and returns false.
 */
#include "ModPrgNumer.h"

#include "AppInfo.h"
#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "VbVal.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QRegularExpression>

#include <limits>

namespace {

// Table names come from the program's code; anything but a plain name is refused before it reaches SQL.
QString nazwaTabeli(const QString& tabela)
{
    // Names are put into the SQL text with arg because a placeholder binds only values. A name
    // shorter than three characters is refused because poleKlucza takes the last three.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(tabela).hasMatch() || tabela.size() < 3)
        throw DzError(jet::ErrInvalidArgument, QStringLiteral("Nieprawidłowa nazwa tabeli."),
                      AppProductName());
    return tabela;
}

// "ind" followed by the last three letters of the table's name: swrkv gives indrkv.
QString poleKlucza(const QString& tabela)
{
    return QStringLiteral("ind") + nazwaTabeli(tabela).right(3);
}

// A value beyond the 32-bit range, such as 3000000000, or one toLongLong cannot read throws error
// 13.
qint32 kluczLiczba(const jet::Value& klucz)
{
    bool ok = false;
    const qint64 k = klucz.toLongLong(&ok);
    if (!ok || k < std::numeric_limits<qint32>::min() || k > std::numeric_limits<qint32>::max())
        throw DzError(13, QStringLiteral("Niezgodność typów"), AppProductName());
    return qint32(k);
}

} // namespace

bool NumerSzablonOdczyt(const QString& tabela, const jet::Value& klucz, NumerParametry& parametry)
{
    // A Null key returns before any query and leaves parametry untouched.
    if (klucz.isNull())
        return false;
    try {
        const QString sql =
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(nazwaTabeli(tabela), poleKlucza(tabela));
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, {kluczLiczba(klucz)}, jet::dbOpenSnapshot);
        // With no row only NumSzablon is set; the flags keep the caller's values.
        if (rs.Eof()) {
            parametry.NumSzablon = QStringLiteral("Numer");
            return false;
        }
        parametry.NumSzablon = rs.Fields(QStringLiteral("NumSzablon")).Value().toString();
        parametry.NumMiesieczna = rs.Fields(QStringLiteral("NumMiesieczna")).Value().toBool();
        parametry.NumGrupa = rs.Fields(QStringLiteral("NumGrupa")).Value().toBool();
        parametry.NumEdycja = rs.Fields(QStringLiteral("NumEdycja")).Value().toBool();
        parametry.NumAuto = rs.Fields(QStringLiteral("NumAuto")).Value().toBool();
        rs.Close();
        // A row with an empty template gives false even though its flags were copied.
        return !parametry.NumSzablon.isEmpty();
    } catch (...) {
        ErrorShow(QStringLiteral("NumerSzablonOdczyt:") + tabela);
        return false;
    }
}

bool PustaKartoteka(const QString& tabela, const QString& tabelaKlucza, const jet::Value& wartosc,
                    qint32& ilosc)
{
    // Null counts as empty without a query, and ilosc is left untouched.
    if (wartosc.isNull())
        return true;
    try {
        const QString sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = ?")
                                .arg(nazwaTabeli(tabela), poleKlucza(tabelaKlucza));
        jet::Recordset rs = BazaDatabase.OpenRecordset(sql, {kluczLiczba(wartosc)}, jet::dbOpenSnapshot);
        const qint64 n = rs.Fields(0).Value().toLongLong();
        rs.Close();
        if (n == 0)
            return true;
        // A count above the 32-bit maximum is reported as that maximum; ilosc is written only when
        // the result is false.
        ilosc = qint32(qMin<qint64>(n, std::numeric_limits<qint32>::max()));
        return false;
    } catch (...) {
        ErrorShow(QStringLiteral("ModPrgFun:PustaKartoteka:") + tabela);
        return false;
    }
}

bool NumDokKlucz(const QString& tabela, const QString& tabelaKlucza, const jet::Value& klucz,
                 const jet::Value& numer, QString& wynik)
{
    try {
        const QString sql = QStringLiteral("SELECT Rok, Miesiac FROM %1 WHERE %2 = ? And Numer = ?")
                                .arg(nazwaTabeli(tabela), poleKlucza(tabelaKlucza));
        jet::Recordset rs =
            BazaDatabase.OpenRecordset(sql, {kluczLiczba(klucz), numer.toString()}, jet::dbOpenSnapshot);
        if (rs.Eof())
            return false;
        const qint64 rok = rs.Fields(QStringLiteral("Rok")).Value().toLongLong();
        const qint64 miesiac = rs.Fields(QStringLiteral("Miesiac")).Value().toLongLong();
        rs.Close();
        // Rok 2019, Miesiac 3 and a number that Val reads as 12 give "2019" + "03" + "00012",
        // eleven characters. Only the last two digits of the month are kept. A number of six or
        // more digits, or a year not of four digits, changes the length and gives false with wynik
        // already set. The value of Val is truncated to a whole number.
        const double n = Val(numer.toString());
        wynik = QString::number(rok) + QString::number(miesiac).rightJustified(2, u'0').right(2) +
                QString::number(qint64(n)).rightJustified(5, u'0');
        return wynik.size() == 11;
    } catch (...) {
        // Unlike the two functions above, a failure here is not shown.
        ErrIgnore("an unreadable document number is refused by the report parameters that ask");
        return false;
    }
}
