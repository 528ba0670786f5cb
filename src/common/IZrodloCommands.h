#pragma once

// The attachment commands of a card, forwarded by the pop-up menu of attachment lists.
class IZrodloCommands
{
public:
    virtual ~IZrodloCommands() = default;
    virtual void ZrodloNowy() = 0;
    virtual void ZrodloUsun() = 0;
    virtual void ZrodloPlik() = 0;
    // Starts editing the selected attachment's name in place.
    virtual void ZrodloNazwa() = 0;
};
