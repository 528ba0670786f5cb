#pragma once

#include <QDialog>
#include <memory>

class rapExppar;
class rapPrint;

namespace Ui {
class rapExport;
}

// "Zapisz, wyślij raport": saves the template chosen in the print window as a file in one of the export
// formats and can mail the file. The format, the folder and the two check boxes are remembered after a
// successful export (report settings "Eksport"). A failed run leaves the dialog open with its values.
class rapExport : public QDialog
{
    Q_OBJECT
public:
    // Loads the dialog for the print window whose selected template it exports.
    explicit rapExport(rapPrint* okno);
    ~rapExport() override;

    // The chosen format code (0 when none) and the file path.
    int Format() const;
    QString Plik() const;

    // The parameters dialog while it is loaded (after "&Parametry" and until Anuluj there), else nullptr.
    rapExppar* Parametry() const { return m_parametry.get(); }

    // The export (OK): the checks and questions, the report run, the mail and the settings.
    void Eksportuj();

private:
    void FormatZmiana();
    void Przegladaj();
    void ParametryPokaz();
    bool PlikMoznaZapisac(const QString& sciezka);

    std::unique_ptr<Ui::rapExport> ui;
    rapPrint* m_okno = nullptr;
    std::unique_ptr<rapExppar> m_parametry;
    QString m_plikNazwa; // ExpPlikNazwa: the default name and the mail subject
};
