#pragma once

// A window that follows the current register: the item list and the operational panel reload, the
// register parameters dialog loads the register set in its NumRejestr.
class IRejestrChange
{
public:
    virtual ~IRejestrChange() = default;
    virtual void RejestrChange() = 0;
    // Before the current register changes, while the previous one is still current: a window lets go of
    // what it prepared for it. False keeps the previous register.
    virtual bool RejestrZmianaPrzed() { return true; }
};
