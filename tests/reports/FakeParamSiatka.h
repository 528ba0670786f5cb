#pragma once

#include "RepParam.h"

#include <QStringList>

// A parameter grid in memory: rows keep what was declared into them; a test sets a row's value and text as
// the user would.
class FakeParamSiatka final : public IRepParamSiatka
{
public:
    struct Rzad
    {
        RepParam p;
        QVariant wartosc;
        QString tekst;
    };
    QList<Rzad> wiersze;
    int biezacy = 0;

    void DodajWiersz(const RepParam& p) override
    {
        wiersze.append({p, p.Wartosc.toVariant(), p.Wartosc.isNothing() ? QString() : p.Wartosc.toString()});
    }
    int Wiersze() const override { return int(wiersze.size()) + 1; }
    void UstawWiersze(int rows) override { wiersze.resize(qMax(0, rows - 1)); }
    int Wiersz() const override { return biezacy; }
    void UstawWiersz(int row) override { biezacy = row; }
    QVariant Wartosc() const override { return biezacy > 0 ? wiersze.at(biezacy - 1).wartosc : QVariant(); }
    QString Tekst() const override { return biezacy > 0 ? wiersze.at(biezacy - 1).tekst : QString(); }

    void ustaw(int row, const QVariant& wartosc, const QString& tekst)
    {
        wiersze[row - 1].wartosc = wartosc;
        wiersze[row - 1].tekst = tekst;
    }
    QStringList etykiety() const
    {
        QStringList l;
        for (const Rzad& w : wiersze)
            l << w.p.Nazwa;
        return l;
    }
};
