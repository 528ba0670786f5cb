// The panel's item commands.
#include "karKVPAN.h"

void karKVPAN::SprzetNowy()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetPopraw()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetUsun()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetPodziel()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetKopiuj()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetWklej()
{
    // wired by the panel's item commands
}

void karKVPAN::SprzetSelect()
{
    // wired by the panel's item commands
}
