// The panel's item commands.
#include "PanelSprzetDrzewa.h"
#include "karKVPAN.h"

// Each command delegates to the shared item commands. New and edit then call
// kartaPrzedmiotuTrzymaj once the card has been shown.
void karKVPAN::SprzetNowy()
{
    m_sprzet->Komendy().SprzetNowy();
    kartaPrzedmiotuTrzymaj();
}

void karKVPAN::SprzetPopraw()
{
    m_sprzet->Komendy().SprzetPopraw();
    kartaPrzedmiotuTrzymaj();
}

void karKVPAN::SprzetUsun()
{
    m_sprzet->Komendy().SprzetUsun();
}

void karKVPAN::SprzetPodziel()
{
    m_sprzet->Komendy().SprzetPodziel();
}

void karKVPAN::SprzetKopiuj()
{
    m_sprzet->Komendy().SprzetKopiuj();
}

void karKVPAN::SprzetWklej()
{
    m_sprzet->Komendy().SprzetWklej();
}

void karKVPAN::SprzetSelect()
{
    // Selection goes to m_sprzet itself rather than its command set.
    m_sprzet->SprzetSelect();
}
