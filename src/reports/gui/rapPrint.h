#pragma once

#include "PageModel.h"
#include "RepStan.h"
#include "ReportLayouts.h"

#include <QDialog>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class VorParamSiatka;

namespace Ui {
class rapPrint;
}

// "Drukuj...": the one window every print of the program goes through. It lists the templates of the
// document or the report group of its caller with the parameters the group declares, and runs the chosen
// template to the printer or the preview. While it is open the main window is disabled; the application's
// printer chosen here is put back when it closes. It never writes the database while printing.
class rapPrint : public QDialog
{
    Q_OBJECT
public:
    explicit rapPrint(QWidget* owner);
    ~rapPrint() override;

    // Prints pages on a printer without a dialog: the engine's printModel unless a test puts its own.
    using Drukowanie = std::function<void(const report::PageModel& strony, const QString& drukarka, int kopie,
                                          bool sortuj, int od, int doStrony, const QString& tytul)>;
    static void DrukowanieUstaw(Drukowanie drukowanie);

    // Lists the group the caller starts with and the remembered choice (the opening steps of ReportPrint).
    void Otworz(const QString& masSzabDok, const QString& masSzabRap, const QString& caption,
                const QVariantList& parRap);

    // One run of one template: "Drukuj" (the printer), "Podglad" (the preview), "Export" (the file and
    // format of the export options RapExpOpcje). True when the output was
    // reached; every failure is shown and gives false. kopie 0 or less takes the copies box; od 0 or less
    // prints every page.
    bool RepPrint(const QString& opcja, const QString& szablon, bool& powtorz, bool bezLogo, int kopie,
                  bool sortuj, int od, int doStrony);

    // Lists the group "Dokument" or "Raport".
    void UstawPrintSzablony(const QString& opcja);

    // The commands of the window.
    void Drukuj();
    void Podglad();
    void DrukarkaKlik();
    void UstawDrukarke();
    void Zapamietaj();
    void Identyfikatory();
    // "Zapisz do pliku, wyślij...": the export dialog over this window.
    void Eksport();
    // "&Wyślij": the selected template as a PDF file, new in a private folder, handed to the mail route.
    void WyslijPDF();

    // The key of the selected template ("" when none) and its position in the list (-1 when none).
    QString Szablon() const;
    int SzablonIndeks() const;
    // Reads the parameter grid back into the state.
    void ParametryPobierz();

    RepStan stan;
    // The report of the last run; it stays until the next run or the close.
    std::unique_ptr<report::LayoutReport> objReport;

    // The three buttons of the toolbar: documents, reports of the Raport menu, prints of a list.
    QAction* przyciskDokument() const { return m_przyciski[0]; }
    QAction* przyciskRaport() const { return m_przyciski[1]; }
    QAction* przyciskKartoteka() const { return m_przyciski[2]; }
    QMenu* menuUstaw() const { return m_menu; }

private:
    void RepSetButtons();
    void SiatkaDopasuj();
    void ListaDopasuj();
    // A template that prints a list window takes the query that window shows and its filter description.
    void ListaPobierz(const QString& szablon);
    void Zamknij();
    void Postep(int wartosc);
    bool Wyjscie(const QString& opcja, bool sortuj, int kopie, int od, int doStrony);

    std::unique_ptr<Ui::rapPrint> ui;
    std::unique_ptr<VorParamSiatka> m_siatka;
    QAction* m_przyciski[3] = {};
    QActionGroup* m_grupa = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_ident = nullptr;
    QPointer<QWidget> m_owner;
    QString m_drukarkaStara; // the application's printer when the window loaded
    bool m_wczytywanie = false;
};

// Opens the print window over the owner (ReportPrint): checks the right to print, lists the caller's
// group and shows the window modeless. Errors are reported under "ReportPrint".
void ReportPrint(QWidget* owner, const QString& masSzabDok, const QString& masSzabRap, const QString& caption,
                 const QVariantList& parRap);

// The print window now open, or none.
rapPrint* ReportPrintOkno();
