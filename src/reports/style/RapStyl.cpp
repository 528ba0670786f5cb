/*
 * Loads, saves and compares the report style held as Rap* parameters of dbpar, driven by one table
 * that pairs each key with its default text and a member pointer into RapStylRec. Reading fetches
 * all Rap* rows in one query and converts each text into its field through ustaw. Saving turns
 * each field back into text through tekst and writes it by BaseParSave, RapStandard first.
 * RepStyleZapewnij rereads only when the record is unread or came from another database.
 */
#include "RapStyl.h"

#include "BazaTransakcja.h"
#include "DzError.h"
#include "ModSysBaza.h"
#include "VbVal.h"
#include "jet/dao/Recordset.h"

#include <QHash>
#include <cmath>
#include <variant>

// The program-wide style record; its empty RapStandard marks it as not read yet, so the first
// RepStyleZapewnij fills it.
RapStylRec RapStyl;

namespace {

using Pole = std::variant<QString RapStylRec::*, qint16 RapStylRec::*, qint32 RapStylRec::*>;

// One dbpar parameter: its key, the text used when it is missing, and the field it fills; the
// variant's alternative decides how the text is converted.
struct Klucz
{
    const char* nazwa;
    const char* domyslna;
    Pole pole;
};

// The keys in the order they are read and written.
const QList<Klucz>& klucze()
{
    // RapStandard stays first: RepStyleSave writes it before anything else and stops right after
    // it under the standard style.
    static const QList<Klucz> k = {
        {"RapStandard", "1", &RapStylRec::RapStandard},
        {"RapRamStyl", "1", &RapStylRec::RapRamStyl},
        {"RapRamGrub", "0", &RapStylRec::RapRamGrub},
        {"RapRamCien", "0", &RapStylRec::RapRamCien},
        {"RapRamKolLini", "0", &RapStylRec::RapRamKolLini},
        {"RapRamKolTla", "16777215", &RapStylRec::RapRamKolTla},
        {"RapLogoMiejsce", "Lewy", &RapStylRec::RapLogoMiejsce},
        {"RapLogoRamka", "0", &RapStylRec::RapLogoRamka},
        {"RapLogoKolRamki", "0", &RapStylRec::RapLogoKolRamki},
        {"RapLogoCien", "0", &RapStylRec::RapLogoCien},
        {"RapLinieStyl", "1", &RapStylRec::RapLinieStyl},
        {"RapLinieKolor", "0", &RapStylRec::RapLinieKolor},
        {"RapEleNaglowek", "", &RapStylRec::RapEleNaglowek},
        {"RapEleIdentRap", "", &RapStylRec::RapEleIdentRap},
        {"RapEleTytulRap", "", &RapStylRec::RapEleTytulRap},
        {"RapElePodtytul", "", &RapStylRec::RapElePodtytul},
        {"RapEleFiltrRap", "", &RapStylRec::RapEleFiltrRap},
        {"RapEleNagKolum", "", &RapStylRec::RapEleNagKolum},
        {"RapElePoleText", "", &RapStylRec::RapElePoleText},
        {"RapElePoleNume", "", &RapStylRec::RapElePoleNume},
        {"RapElePoleData", "", &RapStylRec::RapElePoleData},
        {"RapElePoleSuma", "", &RapStylRec::RapElePoleSuma},
        {"RapElePoleUwag", "", &RapStylRec::RapElePoleUwag},
        {"RapElePoleOpis", "", &RapStylRec::RapElePoleOpis},
        {"RapElePoleInne", "", &RapStylRec::RapElePoleInne},
    };
    return k;
}

// A stored number converted to a field of the given range; nothing when it does not convert.
std::optional<qint64> liczba(const QString& tekst, qint64 min, qint64 max)
{
    bool ok = false;
    const double d = tekst.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // nearbyint uses the current rounding mode, normally to nearest with halves to even, so "2.5"
    // gives 2 and "3.5" gives 4.
    const double r = std::nearbyint(d); // halves to even
    // The range is checked after rounding, so for a 16-bit field "32767.4" fits while "32767.6"
    // becomes 32768 and is refused.
    if (r < double(min) || r > double(max))
        return std::nullopt;
    return qint64(r);
}

// Strings are stored as given; numbers only when they convert and fit the field's width, otherwise
// the field keeps its value.
void ustaw(RapStylRec& s, const Pole& pole, const QString& wartosc)
{
    if (const auto* p = std::get_if<QString RapStylRec::*>(&pole))
        s.** p = wartosc;
    else if (const auto* p16 = std::get_if<qint16 RapStylRec::*>(&pole)) {
        if (const auto v = liczba(wartosc, -32768, 32767))
            s.** p16 = qint16(*v);
    } else if (const auto v = liczba(wartosc, INT32_MIN, INT32_MAX))
        s.*std::get<qint32 RapStylRec::*>(pole) = qint32(*v);
}

QString tekst(const RapStylRec& s, const Pole& pole)
{
    if (const auto* p = std::get_if<QString RapStylRec::*>(&pole))
        return s.**p;
    if (const auto* p16 = std::get_if<qint16 RapStylRec::*>(&pole))
        return QString::number(s.**p16);
    return QString::number(s.*std::get<qint32 RapStylRec::*>(pole));
}

} // namespace

// Only the key texts are compared, not zrodlo, so records read from different databases with the
// same values are equal.
bool RapStylRec::operator==(const RapStylRec& o) const
{
    for (const Klucz& k : klucze())
        if (tekst(*this, k.pole) != tekst(o, k.pole))
            return false;
    return true;
}

// The 13 font-setting fields in the editor's order, each with the same dbpar key the key table
// uses.
const QList<RapStylElement>& RapStylElementy()
{
    static const QList<RapStylElement> e = {
        {QStringLiteral("Nagłówek raportu"), QStringLiteral("RapEleNaglowek"), &RapStylRec::RapEleNaglowek},
        {QStringLiteral("Identyfikator raportu"), QStringLiteral("RapEleIdentRap"),
         &RapStylRec::RapEleIdentRap},
        {QStringLiteral("Tytuł raportu"), QStringLiteral("RapEleTytulRap"), &RapStylRec::RapEleTytulRap},
        {QStringLiteral("Podtytuł raportu"), QStringLiteral("RapElePodtytul"), &RapStylRec::RapElePodtytul},
        {QStringLiteral("Filtr - warunek"), QStringLiteral("RapEleFiltrRap"), &RapStylRec::RapEleFiltrRap},
        {QStringLiteral("Nagłówki kolumn"), QStringLiteral("RapEleNagKolum"), &RapStylRec::RapEleNagKolum},
        {QStringLiteral("Pola tekstowe tabeli"), QStringLiteral("RapElePoleText"),
         &RapStylRec::RapElePoleText},
        {QStringLiteral("Pola liczbowe tabeli"), QStringLiteral("RapElePoleNume"),
         &RapStylRec::RapElePoleNume},
        {QStringLiteral("Pola daty tabeli"), QStringLiteral("RapElePoleData"), &RapStylRec::RapElePoleData},
        {QStringLiteral("Pola sum"), QStringLiteral("RapElePoleSuma"), &RapStylRec::RapElePoleSuma},
        {QStringLiteral("Pola uwag"), QStringLiteral("RapElePoleUwag"), &RapStylRec::RapElePoleUwag},
        {QStringLiteral("Opisy pól"), QStringLiteral("RapElePoleOpis"), &RapStylRec::RapElePoleOpis},
        {QStringLiteral("Pola, teksty inne"), QStringLiteral("RapElePoleInne"), &RapStylRec::RapElePoleInne},
    };
    return e;
}

void RepStyleRead(RapStylRec& styl, jet::Database& db, bool zapisBrakujacych)
{
    // One query for all keys; only a missing key goes through BaseParRead, which stores its default.
    QHash<QString, jet::Value> zapisane;
    // If the query fails, zapisane stays empty or partial and every key not found is handled as
    // missing below.
    IgnoreErrors("an unreadable parameters table leaves every key to BaseParRead", [&] {
        // * is the Jet wildcard, so every key beginning with Rap comes back in one snapshot.
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Indpar, Wartosc FROM dbpar WHERE Indpar "
                                                            "LIKE 'Rap*'"),
                                             QList<jet::Value>{}, jet::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            zapisane.insert(rs.Fields(0).Value().toString().toLower(), rs.Fields(1).Value());
        rs.Close();
    });
    // Missing keys are stored only when asked and the database is writable; otherwise the default
    // is used in memory only.
    const bool zapis = zapisBrakujacych && !db.ReadOnly();
    for (const Klucz& k : klucze()) {
        const QString nazwa = QString::fromLatin1(k.nazwa);
        const QString domyslna = QString::fromLatin1(k.domyslna);
        const auto it = zapisane.constFind(nazwa.toLower());
        if (it != zapisane.cend()) {
            if (!it->isNull()) // a Null value is a failed read: the field stays
                ustaw(styl, k.pole, it->toString());
        } else if (zapis) {
            // An empty answer for a key whose default is not empty is taken as a failed read and
            // leaves the field as it was.
            const QString v = BaseParRead(db, nazwa, domyslna);
            if (!v.isEmpty() || domyslna.isEmpty())
                ustaw(styl, k.pole, v);
        } else
            ustaw(styl, k.pole, domyslna);
    }
    styl.zrodlo = db;
}

bool RepStyleSave(const RapStylRec& styl, jet::Database& db)
{
    if (db.isNothing() || db.ReadOnly())
        return false;
    const auto zapisz = [&] {
        for (const Klucz& k : klucze()) {
            if (!BaseParSave(db, QString::fromLatin1(k.nazwa), tekst(styl, k.pole)))
                return false;
            if (!styl.uzytkownika())
                break; // under the standard style the stored user style stays
        }
        return true;
    };
    // On the connection all keys are written or none: a failed key rolls the others back.
    return db == BazaDatabase ? BazaTransakcja(zapisz) : zapisz();
}

void RepStyleZapewnij(RapStylRec& styl, jet::Database& db, bool zapisBrakujacych)
{
    if (styl.RapStandard.isEmpty() || !(styl.zrodlo == db))
        RepStyleRead(styl, db, zapisBrakujacych);
}

// Resets every field except RapStandard, which picks user or standard style and is left to the
// caller; the values equal the key table's defaults.
void RapStylStandardowy(RapStylRec& styl)
{
    styl.RapRamStyl = 1;
    styl.RapRamGrub = 0;
    styl.RapRamCien = 0;
    styl.RapRamKolLini = 0;
    styl.RapRamKolTla = 16777215;
    styl.RapLogoMiejsce = QStringLiteral("Lewy");
    styl.RapLogoRamka = 0;
    styl.RapLogoKolRamki = 0;
    styl.RapLogoCien = 0;
    styl.RapLinieStyl = 1;
    styl.RapLinieKolor = 0;
    for (const RapStylElement& e : RapStylElementy())
        styl.*e.pole = QString();
}
