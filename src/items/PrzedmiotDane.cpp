/*
 * Reads and writes items in the kvkar table, one row per item keyed by indkvi. PrzedmiotOdczytaj
 * fills a PrzedmiotDane from a row. PrzedmiotNumerZajety looks for the number Numkvi on another
 * item. PrzedmiotZapisz inserts or updates inside one BazaTransakcja callback after permission,
 * ownership and structure checks. It then moves components to a new owner and writes the
 * attachment rows, whose owner PrzedmiotZrodla names as table KVKAR, register and item key.
 */
#include "PrzedmiotDane.h"

#include "BazaTransakcja.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"

namespace {

QVariant wartosc(const jet::Recordset& rs, const char* pole)
{
    const jet::Value v = rs.Fields(QLatin1String(pole)).Value();
    // A field with no value becomes an invalid QVariant, so callers can test isValid before
    // calling toInt.
    return v.isNothing() ? QVariant() : v.toVariant();
}

jet::Value data(const QDate& d)
{
    // An invalid date is written as Null.
    return d.isValid() ? jet::Value(d) : jet::Value::null();
}

QString nazwaRejestru(qint32 indrkv)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT nazwa FROM swrkv WHERE Indrkv = ?"),
                                                   {indrkv}, jet::dbOpenSnapshot);
    // An unknown register gives an empty name.
    const QString n = rs.Eof() ? QString() : rs.GetText(0);
    rs.Close();
    return n;
}

} // namespace

ZrodloWlasciciel PrzedmiotZrodla(qint32 indrkv, qint32 indkvi)
{
    return {QStringLiteral("KVKAR"), indrkv, QString::number(indkvi), 0};
}

bool PrzedmiotOdczytaj(qint32 indkvi, PrzedmiotDane& d)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = ?"),
                                                   {indkvi}, jet::dbOpenForwardOnly);
    // Returns false without touching d when the row is missing.
    if (rs.Eof())
        return false;
    // Text fields are read as strings. Keys and amounts are read through wartosc so that a Null
    // stays distinct from 0.
    const auto tekst = [&rs](const char* pole) { return rs.Fields(QLatin1String(pole)).Value().toString(); };
    d.Indkvi = indkvi;
    d.Indrkv = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
    d.Nazwa = tekst("Nazwa");
    d.Indskv = wartosc(rs, "Indskv");
    d.Parent = wartosc(rs, "Parent");
    d.Indgkv = wartosc(rs, "Indgkv");
    d.Indpra = wartosc(rs, "Indpra");
    d.Ilosc = wartosc(rs, "Ilosc");
    d.Indjed = wartosc(rs, "Indjed");
    d.Cenazak = wartosc(rs, "Cenazak");
    d.Numkvi = tekst("Numkvi");
    d.Numser = tekst("Numser");
    d.Numkat = tekst("Numkat");
    // A Null date gives an invalid QDate, which PrzedmiotZapisz writes back as Null.
    d.Data = wartosc(rs, "Data").toDate();
    d.Datazak = wartosc(rs, "Datazak").toDate();
    d.Uwagi = tekst("Uwagi");
    d.Srodek = rs.Fields(QStringLiteral("Srodek")).Value().toBool();
    d.Indoso = tekst("Indoso");
    rs.Close();
    return true;
}

QString PrzedmiotNumerZajety(const QString& numkvi, qint32 indkvi)
{
    // An empty number is never reported as taken.
    if (numkvi.isEmpty())
        return QString();
    // The item's own row is excluded, so saving an item with its unchanged number finds nothing.
    // Only the first other item's name is returned.
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Nazwa FROM kvkar WHERE Numkvi = ? And indkvi <> ?"),
                                   {numkvi, indkvi}, jet::dbOpenForwardOnly);
    const QString nazwa = rs.Eof() ? QString() : rs.Fields(0).Value().toString();
    rs.Close();
    return nazwa;
}

QList<qint32> PrzedmiotZapiszKlucze(qint32 indkvi)
{
    QList<qint32> klucze{indkvi};
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Indrkv, Indpra FROM kvkar WHERE indkvi = ?"),
                                   {indkvi}, jet::dbOpenForwardOnly);
    // Components are added only when the item has an owner; the item's own key always comes first.
    if (!rs.Eof() && !rs.Fields(1).Value().isNull())
        klucze << SprzetSkladniki(indkvi, qint32(rs.GetInt64(0)), qint32(rs.GetInt64(1)));
    rs.Close();
    return klucze;
}

KartaWynik PrzedmiotZapisz(PrzedmiotDane& d, const QList<ZrodloWiersz>& zalaczniki, QString* komunikat)
{
    // Stays BrakPrzedmiotu when an existing item's row is not found.
    KartaWynik wynik = KartaWynik::BrakPrzedmiotu;
    BazaTransakcja([&] {
        const bool nowy = d.Indkvi <= 0;
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = ?"),
                                                       {nowy ? 0 : d.Indkvi}, jet::dbOpenDynaset);
        // A new item goes to the current register. An existing one keeps the register stored in
        // its row, whatever d.Indrkv says.
        qint32 rejestr = RejestrBiezacy.Indrkv;
        jet::Value staryWlasciciel;
        qint32 staryParent = 0;
        if (!nowy) {
            if (rs.Eof())
                return false;
            rejestr = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
            staryWlasciciel = rs.Fields(QStringLiteral("Indpra")).Value();
            staryParent = rs.Fields(QStringLiteral("Parent")).Value().toInt();
            if (!UprWlasne(rs.Fields(QStringLiteral("Indoso")).Value().toString())) {
                wynik = KartaWynik::NieWlasny;
                return false;
            }
        }
        if (!SprzetEdycjaDozwolona(rejestr)) {
            wynik = KartaWynik::Odmowa;
            return false;
        }
        // As a move does, the own-documents rule covers a new set and the components that follow the item
        // to another owner.
        const bool skladnikiPrzenies =
            !nowy && !staryWlasciciel.isNothing() && staryWlasciciel.toInt() != d.Indpra.toInt();
        const qint32 nowyParent = d.Parent.isValid() ? d.Parent.toInt() : 0;
        QList<qint32> zmieniane;
        // The parent is checked for own-document rights only when it changes.
        if (nowyParent > 0 && nowyParent != staryParent)
            zmieniane << nowyParent;
        if (skladnikiPrzenies)
            zmieniane << SprzetSkladniki(d.Indkvi, rejestr, staryWlasciciel.toInt());
        if (!SprzetWlasne(zmieniane)) {
            wynik = KartaWynik::NieWlasny;
            return false;
        }
        if (nowy)
            rs.AddNew();
        else
            rs.Edit();
        // Read after AddNew or Edit and before Update. This value is the one passed to
        // KarParentCheck, the component move and the attachments, and it is stored in d.Indkvi.
        const qint32 klucz = rs.Fields(QStringLiteral("Indkvi")).Value().toInt();
        const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)); };
        pole("Indrkv") = rejestr;
        pole("Nazwa") = EmptyToNull(d.Nazwa);
        pole("Indskv") = EmptyToNull(d.Indskv);
        pole("Parent") = EmptyToNull(d.Parent);
        pole("Indgkv") = EmptyToNull(d.Indgkv);
        pole("Indpra") = EmptyToNull(d.Indpra);
        pole("Ilosc") = EmptyToNull(d.Ilosc);
        pole("Indjed") = EmptyToNull(d.Indjed);
        pole("Cenazak") = EmptyToNull(d.Cenazak);
        pole("Numkvi") = EmptyToNull(d.Numkvi);
        pole("Numser") = EmptyToNull(d.Numser);
        pole("Numkat") = EmptyToNull(d.Numkat);
        pole("Data") = data(d.Data);
        pole("Datazak") = data(d.Datazak);
        // Month and year come from the purchase date, and are 0 when there is none; a purchase
        // date in April gives Miesiac 4.
        pole("Miesiac") = d.Datazak.isValid() ? d.Datazak.month() : 0;
        pole("Rok") = d.Datazak.isValid() ? d.Datazak.year() : 0;
        pole("Uwagi") = EmptyToNull(d.Uwagi);
        // Indoso is set to the current user on every save, including edits.
        pole("Indoso") = EmptyToNull(UzytIndoso);
        pole("Srodek") = d.Srodek;
        // An empty owner cannot be tested; the required-field check below names it.
        if (d.Indpra.isValid() &&
            !KarParentCheck(klucz, d.Indpra.toInt(), d.Parent.isValid() ? d.Parent.toInt() : 0, rejestr)) {
            // The pending row is dropped before the callback returns false.
            rs.CancelUpdate();
            wynik = KartaWynik::BlednaStruktura;
            return false;
        }
        const QString brak = RstCheckMessage(BazaDatabase, rs, QStringLiteral("KVKAR"));
        if (!brak.isEmpty()) {
            rs.CancelUpdate();
            if (komunikat)
                *komunikat = brak;
            wynik = KartaWynik::Wymagane;
            return false;
        }
        rs.Update();
        rs.Close();
        // Components are moved and attachments written only after the row is stored, inside the
        // same transaction callback.
        if (skladnikiPrzenies)
            SprzetSkladnikiPrzenies(klucz, rejestr, staryWlasciciel.toInt(), d.Indpra.toInt());
        ZrodloZapiszWiersze(PrzedmiotZrodla(rejestr, klucz), nazwaRejestru(rejestr), zalaczniki);
        // d is updated only on success, so a failed save of a new item leaves d.Indkvi at 0 or
        // less.
        d.Indkvi = klucz;
        d.Indrkv = rejestr;
        wynik = KartaWynik::Zapisany;
        return true;
    });
    return wynik;
}
