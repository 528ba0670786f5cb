// Printing: Baza > Drukuj... routed by the active window (and, in the operational panel, by the control that
// has the focus), the three Raport entries, and the printer set-up.
#include "mdiMenuKomendy.h"

#include "DataGrid.h"
#include "DataGridColumn.h"
#include "DzError.h"
#include "IDesktop.h"
#include "IListWindow.h"
#include "IPanelWindow.h"
#include "IReportServices.h"
#include "ReportPrinter.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QVariant>

namespace {

struct Wydruk
{
    QString dok;
    QString rap;
    QString tytul;
    QVariantList par;
};

// The name of the panel's control that holds the focus (the focus may sit in a part of it).
QString kontrolkaPanelu(const QWidget* panel)
{
    for (const QWidget* w = QApplication::focusWidget(); w && w != panel; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n == QLatin1String("lstPracownik") || n == QLatin1String("treeSprzet") ||
            n == QLatin1String("treeMagazyn") || n == QLatin1String("treeKosz"))
            return n;
    }
    return QString();
}

// The current row's value in a column of a list window's grid; invalid without a current row.
QVariant wartoscKolumny(QWidget* okno, int kolumna)
{
    auto* lista = FormAs<IListWindow>(okno);
    DataGrid* grid = lista ? lista->grid() : nullptr;
    if (!grid || kolumna >= grid->ColumnsCount() || grid->Row() < 0)
        return QVariant();
    return grid->Columns(kolumna)->Value();
}

std::optional<Wydruk> wydrukOkna(mdiMenu& m, QWidget* okno)
{
    const QString tytul = okno->windowTitle();
    // Without a current row the window opens all the same: its list templates need no row.
    if (tytul == QLatin1String("Pracownicy")) {
        const QVariant klucz = wartoscKolumny(okno, 0);
        return Wydruk{QStringLiteral("KVKWP"), QStringLiteral("SWPRA"), QStringLiteral("Wydruk - Pracownicy"),
                      {klucz, wartoscKolumny(okno, 4)}};
    }
    if (tytul == QLatin1String("Przedmioty")) {
        const QVariant klucz = wartoscKolumny(okno, 0);
        return Wydruk{QString(),
                      QStringLiteral("KVKAR"),
                      QStringLiteral("Wydruk - Przedmioty użytkowników"),
                      {klucz.isValid() && !klucz.isNull() ? QVariant(klucz.toString()) : QVariant()}};
    }
    if (tytul != QLatin1String("Panel operacyjny"))
        return std::nullopt;

    // The panel lets its print selection be marked again on the next activation, whatever has the focus.
    m.PanelWydruk = true;
    const QString kontrolka = kontrolkaPanelu(okno);
    if (kontrolka == QLatin1String("treeMagazyn"))
        return Wydruk{QStringLiteral("DOMAG"), QStringLiteral("MAKVI"), QStringLiteral("Wydruk - Magazyn"),
                      {0, QStringLiteral("[Magazyn]")}};
    if (kontrolka == QLatin1String("treeKosz"))
        return Wydruk{QStringLiteral("DOKOS"), QStringLiteral("KOKVI"), QStringLiteral("Wydruk - Koszt"),
                      {-1, QString()}};
    if (kontrolka != QLatin1String("lstPracownik") && kontrolka != QLatin1String("treeSprzet"))
        return std::nullopt;
    auto* panel = FormAs<IPanelWindow>(okno);
    qint32 indpra = 0;
    QString tekst;
    if (!panel || !panel->PracownikWybrany(indpra, tekst))
        return std::nullopt;
    const QVariantList par{static_cast<double>(indpra), tekst};
    if (kontrolka == QLatin1String("lstPracownik"))
        return Wydruk{QStringLiteral("KVKWP"), QStringLiteral("LIPRA"), QStringLiteral("Wydruk - Pracownik"), par};
    return Wydruk{QStringLiteral("DOKPP"), QStringLiteral("KVKWP"), QStringLiteral("Wydruk - Przedmioty użytkownika"),
                  par};
}

void drukuj(mdiMenu& m)
{
    QWidget* okno = m.MdiActiveForm();
    if (!okno)
        return;
    if (const std::optional<Wydruk> w = wydrukOkna(m, okno))
        ReportServices().ReportPrint(&m, w->dok, w->rap, w->tytul, w->par, false);
}

mdiMenu::CommandHandler raport(const char* zestaw, const char* tytul)
{
    return [zestaw, tytul](mdiMenu& m) {
        ReportServices().ReportPrint(&m, QString(), QLatin1String(zestaw), QString::fromUtf8(tytul), {}, false);
    };
}

} // namespace

void KomendyDruk(mdiMenu&, const KomendaWlasna& own)
{
    own("mnuBazaDrukuj", drukuj);
    own("mnuRapKartoteka", raport("RPKAR", "Raport - Kartoteka wyposażenia"));
    own("mnuRapPracownicy", raport("RPPRA", "Raport - Pracownicy"));
    own("mnuRapSumZest", raport("RPSTA", "Raport - Zestawienie sumaryczne"));
    own("mnuBazaUstawDruk", [](mdiMenu&) {
        // Cancelling the dialog is no error; the printer keeps what it had.
        IgnoreErrors("the printer set-up changes nothing when it fails", [] { Desktop().PrinterSetup(ReportPrinter()); });
    });
}
