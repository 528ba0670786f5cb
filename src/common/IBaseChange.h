#pragma once

// A window that reloads itself (a list or dictionary window, a dialog) or closes (a card) after the
// working database was switched. The main window calls it on every loaded window of the kinds "kar",
// "slo", "dok" and "daj", and on the register parameters dialog.
class IBaseChange
{
public:
    virtual ~IBaseChange() = default;
    virtual void BaseChange() = 0;
};
