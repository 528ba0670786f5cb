#pragma once

#include <QString>

class QLineEdit;
class VorCombo;
class VorNumber;

// The register dialogs' controls of a number template: three component selectors, the text box and the
// separator selector.
struct NumerSzablonPola
{
    VorCombo* komponent[3] = {};
    QLineEdit* tekst = nullptr;
    VorCombo* separator = nullptr;
};

// Shows a template in the controls; controls the template does not reach keep their values.
void NumerSzablonRozloz(const QString& szablon, const NumerSzablonPola& pola);

// The template the controls hold, joined with the separator given.
QString NumerSzablonZloz(const NumerSzablonPola& pola, const QString& separator);

// The list sources shared by the register dialogs: the separators, "(brak)" in components 2 and 3, and the
// start values of a new item (group, state, unit and a whole-number quantity).
void NumerSelektoryUstaw(VorCombo* komponent2, VorCombo* komponent3, VorCombo* separator);
void RejestrStartUstaw(VorCombo* grupa, VorCombo* stan, VorCombo* jednostka, VorNumber* ilosc);
