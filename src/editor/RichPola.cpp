/*
 * Parses the insert-field definition into RichPole entries, stopping at the first entry that is
 * too short or whose name repeats an earlier one, and tells a field's group from its kind
 * character.
 */
#include "RichPola.h"

#include "AppInfo.h"

#include <QSet>
#include <QStringList>

int RichPole::Grupa() const
{
    if (rodzaj == u'0')
        return 0;
    // Only '0' to '7' map to a group. For example, '3' gives 3 and 'x' gives -1.
    if (rodzaj >= u'1' && rodzaj <= u'7')
        return rodzaj.unicode() - u'0';
    return -1;
}

RichPolaWynik RichPolaCzytaj(const QString& definicja)
{
    RichPolaWynik wynik;
    if (definicja.isEmpty())
        return wynik;
    QStringList wpisy = definicja.split(u';');
    // Drops the empty piece that split leaves after a trailing ';', so "1-A;" gives one entry. An
    // empty piece in the middle is still rejected as too short.
    if (definicja.endsWith(u';'))
        wpisy.removeLast();
    QSet<QString> klucze;
    for (const QString& wpis : std::as_const(wpisy)) {
        if (wpis.size() < 2) {
            wynik.blad = DzError(ErrRichWpisZaKrotki,
                                 QStringLiteral("Nieprawidłowy wpis definicji pól: \"%1\".").arg(wpis),
                                 AppProductName());
            return wynik;
        }
        // Character 1 is skipped as the separator: "1-Nazwisko" gives kind '1' and name
        // "Nazwisko".
        const RichPole pole{wpis.at(0), wpis.mid(2)};
        // Keys are case-folded, so "@Imię" and "@IMIĘ" count as the same name.
        const QString klucz = pole.Tekst().toCaseFolded();
        if (klucze.contains(klucz)) {
            wynik.blad =
                DzError(ErrRichKluczPowtorzony,
                        QStringLiteral("Pole \"%1\" występuje w definicji więcej niż raz.").arg(pole.nazwa),
                        AppProductName());
            return wynik;
        }
        klucze.insert(klucz);
        wynik.pola << pole;
    }
    return wynik;
}
