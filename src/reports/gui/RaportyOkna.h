#pragma once

class QWidget;

// The style editor and the margins window, shown modally over their owner.
void StylRaportowPokaz(QWidget* wlasciciel);
void MarginesyPokaz(QWidget* wlasciciel);
