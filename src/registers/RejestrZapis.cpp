/*
 * Reads, creates, changes and deletes rows of swrkv, running each write in a BazaTransakcja body.
 * polaUstaw and RejestrOdczytaj map RejestrDane to the row's fields in both directions, and
 * wierszZapisz applies the table's rules through RstCheck before storing. Each write function
 * starts its RejestrWynik at the value it gives when the body stops early, and sets Zapisany only
 * at the body's end. Deleting a register also removes its items, their links and its entries in
 * users' access and exclusion lists.
 */
#include "RejestrZapis.h"

#include "BazaTransakcja.h"
#include "DzError.h"
#include "ModSysBaza.h"
#include "ModSysDostep.h"
#include "ModSysRst.h"
#include "ModSysUprawnienia.h"

#include <QStringList>

namespace {

const QString Tabela = QStringLiteral("swrkv");

void polaUstaw(jet::Recordset& rs, const RejestrDane& d)
{
    const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)); };
    pole("nazwa") = d.nazwa;
    // An empty kind is stored as Null, as are Start values that are Nothing. Every other value is
    // written as given.
    pole("Rodzaj") = d.Rodzaj.isEmpty() ? jet::Value::null() : jet::Value(d.Rodzaj);
    pole("WysNumkvi") = d.WysNumkvi;
    pole("WysNumser") = d.WysNumser;
    pole("WysNumkat") = d.WysNumkat;
    pole("WysIlosc") = d.WysIlosc;
    pole("WysCena") = d.WysCena;
    pole("NumAuto") = d.NumAuto;
    pole("NumEdycja") = d.NumEdycja;
    pole("NumSzablon") = d.NumSzablon;
    pole("NumMiesieczna") = d.NumMiesieczna;
    pole("NumGrupa") = d.NumGrupa;
    const auto wartosc = [](const jet::Value& v) { return v.isNothing() ? jet::Value::null() : v; };
    pole("Startgkv") = wartosc(d.Startgkv);
    pole("Startskv") = wartosc(d.Startskv);
    pole("Startilosc") = wartosc(d.Startilosc);
    pole("Startjed") = wartosc(d.Startjed);
}

// The list without the entries of the register: an access list's "3e,5p," (litery) or an exclusion list's
// "7,9," entries, each closed by a comma; every other entry is kept as written.
QString listaBez(const QString& lista, qint32 indrkv, bool litery)
{
    QStringList wynik;
    // Empty parts are skipped, so the closing comma adds no entry. An entry is dropped only when
    // DostepWpisy reads it and its first number is the register: removing 7 from "7,9," leaves
    // "9,", and removing the only entry leaves an empty string.
    for (const QString& wpis : lista.split(u',', Qt::SkipEmptyParts)) {
        const QList<DostepWpis> w = DostepWpisy(wpis, litery);
        if (!w.isEmpty() && w.first().numer == indrkv)
            continue;
        wynik << wpis;
    }
    return wynik.isEmpty() ? QString() : wynik.join(u',') + u',';
}

// Every user's access ("UPR" + user + swrkv) and exclusion ("WYK" + user + swrkv) lists lose the register.
void listyUprawnienUsun(qint32 indrkv)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Indpar, Wartosc FROM dbpar WHERE Indpar LIKE 'UPR*' OR Indpar LIKE 'WYK*'"),
        QList<jet::Value>{}, jet::dbOpenSnapshot);
    // Changes are collected while the snapshot is read and written after it is closed, and only
    // for lists that changed.
    QList<std::pair<QString, QString>> zmiany;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString klucz = rs.Fields(QStringLiteral("Indpar")).Value().toString();
        if (!klucz.endsWith(Tabela, Qt::CaseInsensitive))
            continue;
        const QString stara = rs.Fields(QStringLiteral("Wartosc")).Value().toString();
        // UPR keys are read as access lists with letters, WYK keys as plain number lists.
        const QString nowa =
            listaBez(stara, indrkv, klucz.startsWith(QLatin1String("UPR"), Qt::CaseInsensitive));
        if (nowa != stara)
            zmiany.append({klucz, nowa});
    }
    rs.Close();
    for (const auto& [klucz, lista] : zmiany)
        BazaDatabase.Execute(QStringLiteral("UPDATE dbpar SET Wartosc = ? WHERE Indpar = ?"), {lista, klucz},
                             jet::dbFailOnError);
}

} // namespace

bool RejestrOdczytaj(qint32 indrkv, RejestrDane& dane)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swrkv WHERE Indrkv = ?"),
                                                   {indrkv}, jet::dbOpenSnapshot);
    if (rs.Eof()) {
        rs.Close();
        return false;
    }
    const auto pole = [&rs](const char* n) { return rs.Fields(QLatin1String(n)).Value(); };
    // The fields go into a local copy that is assigned at the end, so dane changes only when the
    // row is found and read in full. A missing row gives false.
    RejestrDane d;
    d.nazwa = pole("nazwa").toString();
    d.Rodzaj = pole("Rodzaj").toString();
    d.WysNumkvi = pole("WysNumkvi").toBool();
    d.WysNumser = pole("WysNumser").toBool();
    d.WysNumkat = pole("WysNumkat").toBool();
    d.WysIlosc = pole("WysIlosc").toBool();
    d.WysCena = pole("WysCena").toBool();
    d.NumAuto = pole("NumAuto").toBool();
    d.NumEdycja = pole("NumEdycja").toBool();
    d.NumSzablon = pole("NumSzablon").toString();
    d.NumMiesieczna = pole("NumMiesieczna").toBool();
    d.NumGrupa = pole("NumGrupa").toBool();
    d.Startgkv = pole("Startgkv");
    d.Startskv = pole("Startskv");
    d.Startilosc = pole("Startilosc");
    d.Startjed = pole("Startjed");
    rs.Close();
    dane = d;
    return true;
}

bool RejestrMaStruktury(qint32 indrkv)
{
    // Any item of the register with a parent above 0 counts.
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Indkvi FROM kvkar WHERE Indrkv = ? And Parent > 0"),
                                   {indrkv}, jet::dbOpenSnapshot);
    const bool sa = !rs.Eof();
    rs.Close();
    return sa;
}

namespace {

// Fills the added or edited row and stores it when the table's rules let it; the recordset is closed.
bool wierszZapisz(jet::Recordset& rs, const RejestrDane& dane)
{
    polaUstaw(rs, dane);
    // A refusal cancels the pending AddNew or Edit. The recordset is closed on both paths.
    if (!RstCheck(BazaDatabase, rs, Tabela)) {
        rs.CancelUpdate();
        rs.Close();
        return false;
    }
    rs.Update();
    rs.Close();
    return true;
}

} // namespace

RejestrWynik RejestrUtworz(const RejestrDane& dane, qint32* klucz)
{
    RejestrWynik wynik = RejestrWynik::Odmowa;
    BazaTransakcja([&] {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swrkv WHERE nazwa = ?"),
                                                       {dane.nazwa}, jet::dbOpenDynaset);
        // A register with the same name blocks creation and gives Istnieje.
        if (!rs.Eof()) {
            rs.Close();
            wynik = RejestrWynik::Istnieje;
            return false;
        }
        rs.AddNew();
        // The new key is read right after AddNew, before the row is stored, and reaches klucz only
        // on success. klucz may be nullptr.
        const qint32 nowy = rs.Fields(QStringLiteral("Indrkv")).Value().toInt();
        if (!wierszZapisz(rs, dane))
            return false;
        if (klucz)
            *klucz = nowy;
        wynik = RejestrWynik::Zapisany;
        return true;
    });
    return wynik;
}

RejestrWynik RejestrZapisz(qint32 indrkv, const RejestrDane& dane, bool strukturyUsun)
{
    RejestrWynik wynik = RejestrWynik::Odmowa;
    BazaTransakcja([&] {
        jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM swrkv WHERE Indrkv = ?"),
                                                       {indrkv}, jet::dbOpenDynaset);
        if (rs.Eof()) {
            rs.Close();
            wynik = RejestrWynik::BrakWiersza;
            return false;
        }
        const QString zestawy = QStringLiteral(" FROM kvkar WHERE Indrkv = ? And Parent Is Not Null");
        // When structures are to be removed, every owner of a set item in the register must be one
        // of the user's own rows, otherwise the result is NieWlasny. The parents are cleared only
        // after the register row is stored.
        if (strukturyUsun &&
            !UprWlasneWiersze(QStringLiteral("SELECT DISTINCT Indoso") + zestawy, {indrkv})) {
            rs.Close();
            wynik = RejestrWynik::NieWlasny;
            return false;
        }
        rs.Edit();
        if (!wierszZapisz(rs, dane))
            return false;
        if (strukturyUsun)
            BazaDatabase.Execute(
                QStringLiteral("UPDATE kvkar SET Parent = Null WHERE Indrkv = ? And Parent Is Not Null"),
                {indrkv}, jet::dbFailOnError);
        wynik = RejestrWynik::Zapisany;
        return true;
    });
    return wynik;
}

RejestrWynik RejestrUsun(qint32 indrkv)
{
    // Starts at NieWlasny because the ownership check is the body's only early exit.
    RejestrWynik wynik = RejestrWynik::NieWlasny;
    BazaTransakcja([&] {
        if (!UprWlasneWiersze(QStringLiteral("SELECT DISTINCT Indoso FROM kvkar WHERE Indrkv = ?"), {indrkv}))
            return false;
        // The deletes run in this order: the items' links, the items, the register row, then the
        // permission lists, all within one body.
        BazaDatabase.Execute(QStringLiteral("DELETE FROM dblnk WHERE Tablica = 'KVKAR' And Rejestr = ?"),
                             {indrkv}, jet::dbFailOnError);
        BazaDatabase.Execute(QStringLiteral("DELETE FROM kvkar WHERE Indrkv = ?"), {indrkv},
                             jet::dbFailOnError);
        BazaDatabase.Execute(QStringLiteral("DELETE FROM swrkv WHERE Indrkv = ?"), {indrkv},
                             jet::dbFailOnError);
        listyUprawnienUsun(indrkv);
        wynik = RejestrWynik::Zapisany;
        return true;
    });
    return wynik;
}
