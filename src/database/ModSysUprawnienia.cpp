#include "ModSysUprawnienia.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "IMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysUzytkownicy.h"
#include "ModSysUzytkownik.h"

#include <QRegularExpression>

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
    static const QRegularExpression liczba(QStringLiteral("^\\s*-?[0-9]+\\s*$"));
    QList<qint32> klucze;
    QStringList wpisy = lista.split(QLatin1Char(','));
    // The list closes with a comma; a list written without it still counts its last entry.
    if (!wpisy.isEmpty() && wpisy.last().trimmed().isEmpty())
        wpisy.removeLast();
    for (const QString& wpis : wpisy) {
        bool ok = false;
        qint32 klucz = 0;
        if (liczba.match(wpis).hasMatch())
            klucz = wpis.trimmed().toInt(&ok);
        if (ok)
            klucze.append(klucz);
        else if (bledne)
            bledne->append(wpis);
    }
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
// register table its stored access list.
bool uprWynik(const QString& poziom, bool tylkoOdczyt, bool tabela, const QString& lista, qint32 rejestr)
{
    bool tylkoPodglad = poziom.contains(QLatin1Char('P')) || tylkoOdczyt;
    if (tabela) {
        if (!lista.isEmpty()) {
            const QString wpisy = QStringLiteral(" ,") + lista;
            const QString numer = QLatin1Char(',') + QString::number(rejestr);
            if (wpisy.contains(numer + QStringLiteral("e,")))
                tylkoPodglad = tylkoOdczyt;
            else if (wpisy.contains(numer + QStringLiteral("p,")))
                tylkoPodglad = true;
        }
        if (rejestr == 0)
            tylkoPodglad = true;
    }
    return tylkoPodglad;
}

// The user's access list of a register table. A missing key is stored empty (BaseParRead); any other
// failure, a Null value included, passes to the caller so that the check fails closed.
QString uprLista(const QString& tabela)
{
    const QString klucz = QStringLiteral("UPR") + UzytIndoso + tabela;
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"),
                                   {BaseTekstObetnij(klucz, BaseParKluczDlugosc)}, jet::dbOpenSnapshot);
    if (rs.Eof()) {
        rs.Close();
        return BaseParRead(BazaDatabase, klucz, QString());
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
        if (!tabela.isEmpty()) {
            if (BazaDatabase.isNothing())
                return true;
            lista = uprLista(tabela);
        }
        return uprWynik(UzytPoziom, *tylkoOdczyt, !tabela.isEmpty(), lista, rejestr);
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

bool UprWlasne(const QString& zapisal)
{
    try {
        const std::optional<QString> flaga = BaseParFind(BazaDatabase, UzytWlasneKlucz(UzytIndoso));
        if (flaga.value_or(QString()) != QStringLiteral("1"))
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
