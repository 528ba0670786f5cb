#include "ModSysUprawnienia.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysDostep.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"

#include <QRegularExpression>
#include <QSet>

const QList<UprPoziomInfo>& UprPoziomy()
{
    static const QList<UprPoziomInfo> poziomy{
        {QStringLiteral("E+W"), QStringLiteral("Edycja + Wydruk")},
        {QStringLiteral("EDW"), QStringLiteral("Edycja dokumentów + Wydruk")},
        {QStringLiteral("P+W"), QStringLiteral("Podgląd + Wydruk")},
        {QStringLiteral("P"), QStringLiteral("Tylko podgląd")},
    };
    return poziomy;
}

QString UprPoziomOpis(const QString& kod)
{
    for (const UprPoziomInfo& p : UprPoziomy()) {
        if (p.Kod == kod)
            return p.Opis;
    }
    return QString();
}

QList<qint32> WykluczeniaKlucze(const QString& lista, QStringList* bledne)
{
    QList<qint32> klucze;
    for (const DostepWpis& w : DostepWpisy(lista, false, bledne))
        klucze.append(w.numer);
    return klucze;
}

QString WykluczeniaSql(const QString& sql, const QString& pole, const QList<qint32>& klucze)
{
    static const QRegularExpression nazwa(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!nazwa.match(pole).hasMatch())
        throw DzError(5, QStringLiteral("Nieprawidłowa nazwa pola klucza: %1").arg(pole), AppProductName());

    const QString kWhere = QStringLiteral("WHERE");
    const QString kOrder = QStringLiteral("ORDER");
    QString wynik = sql;
    const qsizetype where = wynik.indexOf(kWhere);
    if (where >= 0) {
        const qsizetype order = wynik.indexOf(kOrder, where);
        wynik = wynik.left(where) + (order >= 0 ? wynik.mid(order) : QString());
    }
    if (klucze.isEmpty())
        return wynik;

    QStringList liczby;
    for (qint32 k : klucze)
        liczby.append(QString::number(k));
    const QString warunek = kWhere + QLatin1Char(' ') + pole + QStringLiteral(" NOT IN (") +
                            liczby.join(QLatin1Char(',')) + QStringLiteral(") ");
    if (wynik.contains(kOrder))
        return wynik.replace(kOrder, warunek + kOrder);
    // A text without ORDER BY gets the condition at its end.
    return wynik.trimmed() + QLatin1Char(' ') + warunek.trimmed();
}

namespace {

// The answer of UprCheck from what it reads: the level, the selected database's read-only flag, and for a
// register table its stored access and exclusion lists. An entry for edit or view wins over an exclusion;
// an excluded register may not be edited. A user whom the level makes view-only because he has no valid
// rights here (UzytBezUprawnien, or a level that is none of the four) gets no edit from his lists.
bool uprWynik(const QString& poziom, bool bezUprawnien, bool tylkoOdczyt, bool tabela, const QString& lista,
              const QString& wykluczenia, qint32 rejestr)
{
    const bool bezPrawa = bezUprawnien || UprPoziomOpis(poziom).isEmpty();
    bool tylkoPodglad = bezPrawa || poziom.contains(QLatin1Char('P')) || tylkoOdczyt;
    if (tabela) {
        const QString wybor = DostepWybor(lista, wykluczenia, rejestr);
        if (wybor == Dostep::Edycja)
            tylkoPodglad = bezPrawa || tylkoOdczyt;
        else if (wybor == Dostep::Podglad || wybor == Dostep::Brak)
            tylkoPodglad = true;
        if (rejestr == 0)
            tylkoPodglad = true;
    }
    return tylkoPodglad;
}

// A list of the user for a register table ("UPR" or "WYK" + user id + table). A missing key is stored
// empty (BaseParRead) when dopisz is true, else read as empty; any other failure, a Null value included,
// passes to the caller so that the check fails closed.
QString uprLista(const QString& rodzaj, const QString& tabela, bool dopisz = true)
{
    const QString klucz = rodzaj + UzytIndoso + tabela;
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"),
                                   {BaseTekstObetnij(klucz, BaseParKluczDlugosc)}, jet::dbOpenSnapshot);
    if (rs.Eof()) {
        rs.Close();
        return dopisz ? BaseParRead(BazaDatabase, klucz, QString()) : QString();
    }
    const jet::Value wartosc = rs.Fields(QStringLiteral("Wartosc")).Value();
    rs.Close();
    if (wartosc.isNull())
        throw DzError(94, QStringLiteral("Invalid use of Null"), AppProductName());
    return wartosc.toString();
}

} // namespace

bool UprCheck(const QString& tabela, qint32 rejestr)
{
    try {
        IMainWindowUser* okno = MainWindowUser();
        const std::optional<bool> tylkoOdczyt = okno ? okno->BazaTylkoOdczyt() : std::nullopt;
        if (!tylkoOdczyt)
            return true;
        QString lista;
        QString wykluczenia;
        if (!tabela.isEmpty()) {
            if (BazaDatabase.isNothing())
                return true;
            lista = uprLista(QStringLiteral("UPR"), tabela);
            wykluczenia = uprLista(QStringLiteral("WYK"), tabela);
        }
        return uprWynik(UzytPoziom, UzytBezUprawnien, *tylkoOdczyt, !tabela.isEmpty(), lista, wykluczenia,
                        rejestr);
    } catch (...) {
        ErrorShow(QStringLiteral("UprCheck"));
        return true;
    }
}

bool UprDrukuj()
{
    return UzytPoziom.contains(QLatin1Char('W'));
}

QString WykluczeniaKlucz(const QString& tabela)
{
    return QStringLiteral("WYK") + UzytIndoso + tabela;
}

QList<qint32> UprWykluczone(const QString& tabela)
{
    // Read without writing: the lists and reports that ask may run on a database opened read-only.
    const QString lista = uprLista(QStringLiteral("UPR"), tabela, false);
    const QString wykluczenia = uprLista(QStringLiteral("WYK"), tabela, false);
    QList<qint32> wynik;
    for (qint32 k : WykluczeniaKlucze(wykluczenia))
        if (DostepWybor(lista, wykluczenia, k) == Dostep::Brak && !wynik.contains(k))
            wynik.append(k);
    return wynik;
}

namespace {

// The user's own-documents flag is set. Errors pass to the caller.
bool tylkoWlasne()
{
    const std::optional<QString> flaga = BaseParFind(BazaDatabase, UzytWlasneKlucz(UzytIndoso));
    return flaga.value_or(QString()) == QStringLiteral("1");
}

} // namespace

bool UprWlasne(const QString& zapisal)
{
    try {
        if (!tylkoWlasne())
            return true;
        return !UzytIndoso.isEmpty() && zapisal.compare(UzytIndoso, Qt::CaseInsensitive) == 0;
    } catch (...) {
        ErrorShow(QStringLiteral("UprWlasne"));
        return false;
    }
}

bool UprWlasneSprawdz(const QString& zapisal)
{
    if (UprWlasne(zapisal))
        return true;
    Desktop().MsgBox(UprWlasneTekst, Msg::OK | Msg::Information);
    return false;
}

bool UprWlasneWiersze(const QString& sql, const QList<jet::Value>& parametry)
{
    try {
        if (!tylkoWlasne())
            return true; // no rows need reading
    } catch (...) {
        ErrorShow(QStringLiteral("UprWlasne"));
        return false;
    }
    QSet<QString> autorzy;
    jet::Recordset rs = BazaDatabase.OpenRecordset(sql, parametry, jet::dbOpenForwardOnly);
    for (; !rs.Eof(); rs.MoveNext())
        autorzy << rs.Fields(0).Value().toString();
    rs.Close();
    for (const QString& a : std::as_const(autorzy)) {
        if (!UprWlasne(a))
            return false;
    }
    return true;
}
