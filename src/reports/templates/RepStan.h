#pragma once

#include "RepParam.h"

#include <QList>
#include <QString>

// One template of the listed set: its key ("rapKVKAR1"), paper code ("A4" portrait, "A4<->" landscape) and
// the title the user reads.
struct RepSzablon
{
    QString klucz;
    QString papier;
    QString tytul;
    // The text of its entry in the template list: paper code, a Tab, the title.
    QString tekst() const { return papier + QLatin1Char('\t') + tytul; }
};

// A report query: the Jet SQL text with '?' markers and their values. A query that cannot be made carries
// instead the message to show the user (nothing is printed). Tree cards put their rows in the order of the
// owner's tree, computed from the items' Parent links.
struct RepZapytanie
{
    QString sql;
    QList<jet::Value> params;
    QString komunikat;
    bool drzewo = false;
    qint32 rejestr = 0;
    qint32 wlasciciel = 0;
};

// The print window's state the report procedures decide by: the template sets, the caller's arguments, the
// caption, the parameters and the template list of the listed set, and what the calling window hands over
// (the query of a list window with its filter description, the items marked in the panel).
struct RepStan
{
    QString MasSzabDok; // set of the document group; empty when the caller offers no documents
    QString MasSzabRap; // set of the report group
    QString MasSzab;    // the set now listed
    QString caption;    // the print window's caption, also the key its choices are remembered under
    // ParRap[1] to ParRap[9]: the caller's arguments; 1 the owner's key (or the list's current row), 2 its
    // display text.
    QList<jet::Value> ParRap = QList<jet::Value>(10);
    RepParams params;
    QList<RepSzablon> szablony;
    RepZapytanie lista;    // the list window's query (text and bound values), with its filters and sort
    QString listaOpis;     // the list window's filter description
    QList<qint32> wybrane; // the items marked in the panel tree of the last press, the selected one first

    jet::Value par(int i) const { return ParRap.value(i); }
};

// Appends a template to the template list.
void RepSzablonDodaj(RepStan& stan, const QString& klucz, const QString& papier, const QString& tytul);

// Empties the parameters, the template list and the parameter grid (when given) before another set is listed.
void RepParamCzysc(RepStan& stan, IRepParamSiatka* siatka);

// True when the listed set declares at least one parameter.
bool RepParamJest(const RepStan& stan);
