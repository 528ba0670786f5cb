#pragma once

#include <QString>

// The commands of the operational panel that the main window's menus and pop-up menus call.
class IPanelWindow
{
public:
    virtual ~IPanelWindow() = default;
    virtual void PracownikNowy() = 0;
    virtual void lstPracownik_DblClick() = 0;
    virtual void PracownikUsun() = 0;
    // 0 large icons, 1 small icons, 2 list, 3 details.
    virtual void UstawPraWidok(int widok) = 0;
    virtual void UstawPanel(bool zmienMagazyn, bool zmienKosz) = 0;
    virtual void SprzetNowy() = 0;
    virtual void SprzetPopraw() = 0;
    virtual void SprzetUsun() = 0;
    virtual void SprzetPodziel() = 0;
    virtual void SprzetKopiuj() = 0;
    virtual void SprzetWklej() = 0;
    virtual void SprzetSelect() = 0;
    // The employee selected in the employee list: his key and the text of his entry; false when none is.
    virtual bool PracownikWybrany(qint32& indpra, QString& tekst) const = 0;
};
