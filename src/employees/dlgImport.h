#pragma once

#include "ImportKontrahenci.h"

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

namespace Ui {
class dlgImport;
}

// "Import danych słownikowych": contractors read from a delimited text file into a simulation grid and
// then appended to the dictionary swkon, with the group, payment form and identifier kind chosen on the
// parameters tab. Only a simulation that reached the end of the file enables the import; the import
// writes the grid as simulated, in one transaction. "Przerwij" stops a simulation or an import (an
// import stopped leaves the dictionary as it was).
class dlgImport : public QDialog
{
    Q_OBJECT
public:
    explicit dlgImport(QWidget* parent = nullptr);
    ~dlgImport() override;

    // An open database and an administrator; otherwise says why not and answers False.
    static bool Dozwolony();

    // The simulation: reads the file into the grid.
    void SymulacjaImportu();
    // The import of the simulated rows, with its questions.
    void Importuj();
    // True while a simulation or an import runs.
    bool Dziala() const { return m_dziala; }

protected:
    // Anuluj, Esc and the close box: stop what runs and close; nothing is saved.
    void reject() override;

private:
    void SlownikUstaw();
    void Przegladaj();
    void RoznicePrzelacz(bool roznice);
    QString Separator() const;
    void Start();
    void Koniec();
    void SiatkaDodaj(const QList<ImportRekord>& rekordy);
    bool Odswiez(bool zawsze);

    std::unique_ptr<Ui::dlgImport> ui;
    QList<ImportRekord> m_rekordy; // the rows the grid shows, as the import writes them
    bool m_calyPlik = false;       // the simulation took every line (no external-number filter)
    bool m_stop = false;
    bool m_dziala = false;
    bool m_zamkniety = false; // closed while a simulation or an import ran
    QElapsedTimer m_zegar;
};

// Opens the import dialog modally over parent, when the database and the user allow it.
void ImportPokaz(QWidget* parent);
