#pragma once

#include "RepParam.h"

class VorParam;

// The print window's parameter grid behind the report parameter procedures: a declared parameter becomes a
// VorParam row (label, clause as the row's key, editor, value, type, length, column as the row's group, list,
// all-entry text and the two numbers).
class VorParamSiatka final : public IRepParamSiatka
{
public:
    explicit VorParamSiatka(VorParam& grid) : m_grid(grid) {}

    void DodajWiersz(const RepParam& p) override;
    int Wiersze() const override;
    void UstawWiersze(int rows) override;
    int Wiersz() const override;
    void UstawWiersz(int row) override;
    QVariant Wartosc() const override;
    QString Tekst() const override;

private:
    VorParam& m_grid;
};
