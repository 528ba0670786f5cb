/*
 * Guards register edits through the menu rights level and UprCheck, and tells the user when an
 * edit is refused.
 */
#include "RejestrUprawnienia.h"

#include "ModPrgFun.h"
#include "ModSysUprawnienia.h"
#include "desktop/IDesktop.h"

bool RejestrEdycjaDozwolona(qint32 indrkv)
{
    // A true result from UprCheck means refusal, hence the negation.
    const bool dozwolone = MenuUprawnieniaDozwolone(QStringLiteral("mnuNarzKreRejestr")) &&
                           !(indrkv > 0 ? UprCheck(QStringLiteral("swrkv"), indrkv) : UprCheck(QString(), 0));
    if (!dozwolone)
        Desktop().MsgBox(QStringLiteral("Nie masz uprawnień do zmiany rejestrów."),
                         Msg::OK | Msg::Information);
    return dozwolone;
}
