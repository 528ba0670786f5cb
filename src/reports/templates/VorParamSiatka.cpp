/*
 * Passes each call of the report parameter procedures straight to the VorParam grid it references.
 * That grid must outlive this object.
 */
#include "VorParamSiatka.h"

#include "VorParam.h"

void VorParamSiatka::DodajWiersz(const RepParam& p)
{
    // The value goes in as a QVariant. The arguments follow AddRow's own order.
    m_grid.AddRow(p.Nazwa, p.Klauzula, p.Kontrolka, p.Wartosc.toVariant(), p.Typ, p.Dlugosc, p.Pole, p.Lista,
                  p.Wszystkie, p.Liczba1, p.Liczba2);
}

int VorParamSiatka::Wiersze() const
{
    return m_grid.RowCount();
}

void VorParamSiatka::UstawWiersze(int rows)
{
    m_grid.SetRowCount(rows);
}

int VorParamSiatka::Wiersz() const
{
    return m_grid.Row();
}

void VorParamSiatka::UstawWiersz(int row)
{
    m_grid.SetRow(row);
}

QVariant VorParamSiatka::Wartosc() const
{
    return m_grid.Value();
}

QString VorParamSiatka::Tekst() const
{
    return m_grid.Text();
}
