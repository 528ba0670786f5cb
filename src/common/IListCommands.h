#pragma once

// New, edit and delete on a list window, forwarded by the main window's pop-up menu.
class IListCommands
{
public:
    virtual ~IListCommands() = default;
    virtual void cmdNowy_Click() = 0;
    virtual void cmdPopraw_Click() = 0;
    virtual void cmdUsun_Click() = 0;
};
