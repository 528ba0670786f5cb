#include "NumerSzablonKontrolkiGui.h"

#include "NumerSzablon.h"
#include "VorCombo.h"

#include <QLineEdit>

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
    const auto wartosc = [&pola](int i) {
        return pola.komponent[i] ? pola.komponent[i]->Value().toString() : QString();
    };
    return NumerSzablonZloz(wartosc(0), wartosc(1), wartosc(2), pola.tekst ? pola.tekst->text() : QString(),
                            separator);
}
