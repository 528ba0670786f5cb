#pragma once

#include "RepStan.h"
#include "ReportLayouts.h"

#include <optional>

// The program's template catalogue: which parameters and templates each template set offers, and which
// report layout prints a template.

// Declares the parameters and templates of stan.MasSzab (nothing for an empty or unknown set). When the set
// declares parameters, restores their remembered values and fills the grid (when given). The card sets offer
// the tree cards when the current register is of kind "S".
void RepSzablony(RepStan& stan, IRepParamSiatka* siatka);

// The name of the layout that prints a template key, empty for a key the catalogue does not know.
QString RepUklad(const QString& klucz);

// The columns a template prints in place of its layout's own (names as report::layoutColumns takes them),
// none when it prints the layout's own.
QStringList RepKolumny(const QString& klucz);

// The layout of a template key, or none for an unknown key (reported through ErrorShow when the layout
// cannot be made). Landscape paper when the paper code asks for it ("A4<->") or the layout is a landscape
// one; a template with columns of its own is laid out for its paper alone.
std::optional<report::LayoutReport> RepDesigner(const QString& klucz, const QString& papier = QString());
