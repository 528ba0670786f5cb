#include "ModSysLogin.h"

#include "ErrorShow.h"
#include "IMainWindow.h"
#include "ModSysForm.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "WindowRegistry.h"
#include "dlgUserLista.h"

namespace {

// True when no window but the main window is loaded.
bool tylkoGlowneOkno()
{
    QWidget* glowne = MainWindow() ? MainWindow()->MainForm() : nullptr;
    for (QWidget* okno : WindowRegistry::Forms()) {
        if (okno != glowne && WindowRegistry::FormKind(okno) != QStringLiteral("mdi"))
            return false;
    }
    return true;
}

} // namespace

bool BaseLogin(jet::Database& db, QString& indoso, bool zamknijOkna)
{
    MousePointerBusy();
    bool wynik = false;
    try {
        // A file opened to be read is not written: without an administrator's row the built-in
        // administrator that the row would name logs in as the row would let him, without a password.
        if (db.ReadOnly() && !BaseAdministratorJest(db) && BaseAdministratorBezHasla()) {
            indoso = BaseAdministratorId();
            MousePointerDefault();
            return true;
        }
        if (!db.ReadOnly())
            BaseAdministrator(db);
        if (!indoso.isEmpty()) {
            UzytkownikLogowania u;
            if (BaseUzytkownikOdczyt(db, indoso, u) &&
                ((u.Admin && u.Haslo.isEmpty()) || HasloUzytkownikaZgodne(u.Haslo))) {
                MousePointerDefault();
                return true;
            }
        }

        dlgUserLista dlg(MainWindow() ? MainWindow()->MainForm() : nullptr);
        dlg.SetBazaListy(db);
        dlg.SetIndoso(indoso);
        dlg.exec();
        if (dlg.Tag() == QStringLiteral("Ok")) {
            if (!zamknijOkna || (FormCloseAll() && tylkoGlowneOkno())) {
                indoso = dlg.Indoso();
                wynik = true;
            }
        }
    } catch (...) {
        ErrorShow(QStringLiteral("BaseLogin"));
        wynik = false;
    }
    MousePointerDefault();
    return wynik;
}
