#pragma once

#include "ExportFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace jet {
class Database;
}

// The export formats of "Zapisz, wyślij raport", the export options of the program's run and the values
// the export dialogs start from.

// One export format: its code, its entry in the format list, the save dialog's description and pattern,
// whether "Parametry" is enabled and the tabs of "Parametry" it shows (the first one selected).
struct RapExpFormat
{
    int kod = 0;
    QString lista;
    QString opis;
    QString rozszerzenie; // "*.pdf"
    bool parametry = true;
    QStringList zakladki; // "Strony", "Format", "Excel", "HTML"
    bool naLiscie = true; // offered in the format list
};

// The thirteen formats of the list in their order, then the four a remembered choice may still name (the
// two older Excel codes write the same .xlsx workbook as the listed one).
const QList<RapExpFormat>& RapExpFormaty();
// The format of a code, or nullptr.
const RapExpFormat* RapExpFormatZnajdz(int kod);

// The default format (PDF).
inline constexpr int RapExpFormatDomyslny = report::fmt::Pdf;

// The pattern and the save dialog's filter ("description|pattern") of a code and whether "Parametry" is
// enabled; an unknown code gives empty texts and "Parametry" enabled.
void ExpFiltrPliku(int kod, QString& rozszerzenie, QString& filtr, bool& parametry);

// The path with the file name's last suffix replaced by the format's ("Raport.2019.pdf" becomes
// "Raport.2019.xls"); a name without a dot, and any name for an unknown code, stays as it is.
QString ExpPlikRozszerzenie(const QString& sciezka, int kod);

// The path with the suffix of the format: a suffix of another format is replaced ("wydanie.pdf" becomes
// "wydanie.xlsx" for the workbook), any other name gets the format's suffix added ("Raport.2019" becomes
// "Raport.2019.pdf"). An empty name, and any path for an unknown code, stays as it is.
QString ExpPlikZgodny(const QString& sciezka, int kod);

// The format the list selects for a remembered code: the code itself when the list offers it, the
// workbook for the older Excel codes, else the default.
int ExpFormatZapamietany(int kod);

// The values of "Parametry" as the export reads them; the defaults are the dialog's design values.
struct RapExpParametry
{
    bool wszystkieStrony = true;
    int odStrony = 1;
    int doStrony = 1;
    QString separator = QStringLiteral(",");
    QString ogranicznik = QStringLiteral("\"");
    bool formatLiczby = false;
    bool formatDaty = false;
    bool naglowki = false;
    bool funkcje = false;
    bool szerokoscStala = false;
    int szerokoscKolumn = 10;
    bool wierszTabularyczny = true;
    bool htmlStrony = false;
    bool htmlNawigator = false;
};

// Puts the parameters of one format into the options: from "Parametry" when it is open (parametry not
// null), else the format's defaults; fields another format uses keep their values.
void ExpUstawParametry(int kod, const QString& sciezka, const RapExpParametry* parametry,
                       report::ExportOptions& opcje);

// The export options of the program's run: every field keeps its last value until an export changes it.
extern report::ExportOptions RapExpOpcje;

// The settings of the export dialog (report "Eksport").
extern const QString RapExpRaport;

// The file-name stem of the current user: the database parameter "rap" + user + "ExpPlik" (stored as
// "Raport" when missing on a writable database), every slash and backslash made "-"; "Raport" when empty.
QString ExpPlikNazwa(jet::Database& db, const QString& uzytkownik);

// The folder the export starts in: the remembered "Folder", else the report folder setting, else the
// folder of the environment variable TEMP, else the user's home folder.
QString ExpFolderPoczatkowy();
