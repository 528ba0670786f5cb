/*
 * Connects the template functions of NumerSzablon to the dialog's controls and sets up the list
 * sources that the register dialogs share.
 */
#include "NumerSzablonKontrolkiGui.h"

#include "NumerSzablon.h"
#include "VorCombo.h"
#include "VorNumber.h"

#include <QLineEdit>

// Any control left nullptr in pola is skipped. The separator control is set even for an empty
// template, with "/".
void NumerSzablonRozloz(const QString& szablon, const NumerSzablonPola& pola)
{
    const NumerSzablonKontrolki k = NumerSzablonRozloz(szablon);
    if (pola.separator)
        pola.separator->SetValue(k.separator);
    for (int i = 0; i < 3; ++i)
        if (k.komponent[i] && pola.komponent[i])
            pola.komponent[i]->SetValue(*k.komponent[i]);
    if (k.tekst && pola.tekst)
        pola.tekst->setText(*k.tekst);
}

QString NumerSzablonZloz(const NumerSzablonPola& pola, const QString& separator)
{
    // A missing selector counts as an empty value, which NumerSzablonZloz drops.
    const auto wartosc = [&pola](int i) {
        return pola.komponent[i] ? pola.komponent[i]->Value().toString() : QString();
    };
    return NumerSzablonZloz(wartosc(0), wartosc(1), wartosc(2), pola.tekst ? pola.tekst->text() : QString(),
                            separator);
}

void NumerSelektoryUstaw(VorCombo* komponent2, VorCombo* komponent3, VorCombo* separator)
{
    // There is no null check, so both component selectors and the separator selector must exist.
    // The separator list holds the same five characters as NumerSeparatory.
    for (VorCombo* c : {komponent2, komponent3}) {
        c->SetNullString(QStringLiteral("(brak)"));
        c->SetCanBeNull(true);
    }
    separator->SetSql(QStringLiteral("LIST /;/|\\;\\|-;-|#;#|:;:"));
}

void RejestrStartUstaw(VorCombo* grupa, VorCombo* stan, VorCombo* jednostka, VorNumber* ilosc)
{
    const struct
    {
        VorCombo* combo;
        const char* sql;
        const char* slownik;
    } start[] = {{grupa, "SELECT indgkv, nazwa FROM swgkv ORDER BY nazwa", "swgkv"},
                 {stan, "SELECT indskv, nazwa FROM swskv ORDER BY nazwa", "swskv"},
                 {jednostka, "SELECT indjed, indjed FROM swjed ORDER BY indjed", "swjed"}};
    // Each selector gets its query, its dictionary name and the nullable "(brak)" entry. All four
    // pointers must be non-null.
    for (const auto& s : start) {
        s.combo->SetSql(QString::fromUtf8(s.sql));
        s.combo->SetSlownik(QString::fromLatin1(s.slownik));
        s.combo->SetNullString(QStringLiteral("(brak)"));
        s.combo->SetCanBeNull(true);
    }
    ilosc->SetMaskPicture(QStringLiteral("#0"));
}
