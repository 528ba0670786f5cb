/*
 * Turns number templates into numbers and back. NumerSzablonCzytaj splits a template into its
 * separator, up to three tokens and free text, and every other function works on that split.
 * NumberUtworz checks all components before it expands any, so it returns either a whole number or
 * a single error marker. NumerSzablonRozloz and NumerSzablonZloz convert between a template and
 * the selector values, which carry a leading "/".
 */
#include "NumerSzablon.h"

#include "VbVal.h"

namespace {

const QString BladData = QStringLiteral("? - Błędna data");
const QString BladRejestr = QStringLiteral("? - Błędny rejestr");
const QString BladGrupa = QStringLiteral("? - Błędna grupa");

// The separators are tried in NumerSeparatory's order, so a template holding both "-" and "/" gets
// "/". When none occurs, the result is "/".
QChar separatorSzukany(const QString& szablon)
{
    for (const QChar s : NumerSeparatory)
        if (szablon.contains(s))
            return s;
    return u'/';
}

// The tokens are tried in NumerTokeny's order. An empty result means the template does not start
// with a token.
QString tokenNaPoczatku(const QString& szablon)
{
    for (const QString& t : NumerTokeny)
        if (szablon.startsWith(t))
            return t;
    return QString();
}

// The expanded component, or std::nullopt with the error marker in blad.
std::optional<QString> rozwin(const QString& token, bool pierwszy, qint32 licznik, const QDate& data,
                              qint32 rejestr, qint32 grupa, QString* blad)
{
    const int miesiac = data.isValid() ? data.month() : 0;
    const int rok = data.isValid() ? data.year() : 0;
    // A leading counter stays bare and a later one gets four digits: 7 gives "7" in first place
    // and "0007" elsewhere. A negative counter is never padded, since padding would put zeros
    // before its sign.
    if (token == u"Numer")
        return pierwszy || licznik < 0 ? QString::number(licznik)
                                       : QString::number(licznik).rightJustified(4, u'0');
    // An invalid date gives month and year 0, which ends here as the date error. "Rok[2]" keeps
    // the last two digits of the year.
    if (token == u"Miesiąc" || token == u"Rok[4]" || token == u"Rok[2]") {
        if ((token == u"Miesiąc" ? miesiac : rok) <= 0) {
            *blad = BladData;
            return std::nullopt;
        }
        if (token == u"Miesiąc")
            return QString::number(miesiac).rightJustified(2, u'0');
        const QString r = QString::number(rok);
        return token == u"Rok[4]" ? r : r.right(2);
    }
    if (token == u"Rejestr") {
        if (rejestr <= 0) {
            *blad = BladRejestr;
            return std::nullopt;
        }
        return QString::number(rejestr);
    }
    // Only "Grupa" is left at this point, so it is expanded as the group: group 5 gives "05".
    if (grupa <= 0) {
        *blad = BladGrupa;
        return std::nullopt;
    }
    return QString::number(grupa).rightJustified(2, u'0');
}

} // namespace

NumerSzablonCzesci NumerSzablonCzytaj(const QString& szablon)
{
    NumerSzablonCzesci c;
    const QString pierwszy = tokenNaPoczatku(szablon);
    // "Numer" alone has no character after it, so it falls back to the search.
    if (!pierwszy.isEmpty() && szablon.size() > pierwszy.size() &&
        NumerSeparatory.contains(szablon.at(pierwszy.size())))
        c.separator = szablon.at(pierwszy.size());
    else
        c.separator = separatorSzukany(szablon);
    if (pierwszy.isEmpty()) {
        c.tekst = szablon;
        return c;
    }
    // Leading parts that are tokens become components, at most three. Everything from the first
    // non-token part on is rejoined as free text, so "Numer/Miesiąc/Rok[2]/AB" gives three
    // components and "AB".
    const QStringList czesci = szablon.split(c.separator);
    qsizetype i = 0;
    while (i < czesci.size() && c.komponenty.size() < 3 && NumerTokeny.contains(czesci[i]))
        c.komponenty << czesci[i++];
    c.tekst = czesci.mid(i).join(c.separator);
    return c;
}

QString NumberUtworz(qint32 licznik, const QDate& data, qint32 rejestr, qint32 grupa, const QString& szablon)
{
    const NumerSzablonCzesci c = NumerSzablonCzytaj(szablon);
    // Errors are told in the order the tokens are expanded.
    for (const QString& token : NumerTokeny) {
        // Only the template's components are checked, in NumerTokeny's order. A template
        // "Grupa/Miesiąc" with neither value valid therefore reports the date error.
        if (!c.komponenty.contains(token))
            continue;
        QString blad;
        if (!rozwin(token, false, licznik, data, rejestr, grupa, &blad))
            return blad;
    }
    QStringList wynik;
    for (qsizetype i = 0; i < c.komponenty.size(); ++i) {
        QString blad;
        // The dereference holds because every component passed the check above. Only position 0
        // gets the bare counter.
        wynik << *rozwin(c.komponenty[i], i == 0, licznik, data, rejestr, grupa, &blad);
    }
    if (!c.tekst.isEmpty())
        wynik << c.tekst;
    return wynik.join(c.separator);
}

qint32 NumerLicznikOdczyt(const QString& numer, const QString& szablon, const QString& separator)
{
    Q_UNUSED(separator);
    const NumerSzablonCzesci c = NumerSzablonCzytaj(szablon);
    // Template "Numer/Rejestr" with number "12/3": "Numer" is component 0, the parts are "12" and
    // "3", and ValLong reads 12.
    const qsizetype k = c.komponenty.indexOf(QStringLiteral("Numer"));
    if (k < 0)
        return 0;
    const QStringList czesci = numer.split(c.separator);
    if (k >= czesci.size())
        return 0;
    bool ok = false;
    const qint32 licznik = ValLong(czesci[k], &ok);
    return ok ? licznik : 0;
}

NumerSzablonKontrolki NumerSzablonRozloz(const QString& szablon)
{
    NumerSzablonKontrolki k;
    const NumerSzablonCzesci c = NumerSzablonCzytaj(szablon);
    k.separator = QString(c.separator);
    // An empty template sets only the separator, "/". Both optional fields stay empty, so the
    // controls keep their values.
    if (szablon.isEmpty())
        return k;
    if (c.komponenty.isEmpty()) {
        // A template that does not begin with a token: its first part still goes to the first selector.
        const qsizetype at = szablon.indexOf(c.separator);
        // "AB-CD" gives separator "-", first selector "/AB" and text "CD".
        k.komponent[0] = QStringLiteral("/") + szablon.left(at < 0 ? szablon.size() : at);
        if (at >= 0 && at + 1 < szablon.size())
            k.tekst = szablon.mid(at + 1);
        return k;
    }
    for (qsizetype i = 0; i < c.komponenty.size(); ++i)
        k.komponent[i] = QStringLiteral("/") + c.komponenty[i];
    if (!c.tekst.isEmpty())
        k.tekst = c.tekst;
    return k;
}

QString NumerSzablonZloz(const QString& komponent1, const QString& komponent2, const QString& komponent3,
                         const QString& tekst, const QString& separator)
{
    const QString sep = separator.isEmpty() ? QStringLiteral("/") : separator;
    // "/Numer", "/Rok[4]", "", "" with "-" gives "/Numer/Rok[4]-", which becomes "-Numer-Rok[4]-"
    // and then "Numer-Rok[4]". A "/" typed in the text also turns into the separator.
    QString s = komponent1 + komponent2 + komponent3 + sep + tekst;
    s.replace(u'/', sep);
    const QString podwojny = sep + sep;
    // Collapsing first leaves at most one separator at each end, so one chop and one removal are
    // enough.
    while (s.contains(podwojny))
        s.replace(podwojny, sep);
    if (s.endsWith(sep))
        s.chop(sep.size());
    if (s.startsWith(sep))
        s.remove(0, sep.size());
    return s;
}
