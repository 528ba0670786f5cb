#pragma once

// A window whose activation sets the main window's commands (the list windows and the operational panel).
// While it is active, KomendyPonow sets them again for the register and the user current now, as its
// activation does; an inactive window does nothing.
class IKomendyOkna
{
public:
    virtual ~IKomendyOkna() = default;
    virtual void KomendyPonow() = 0;
};
