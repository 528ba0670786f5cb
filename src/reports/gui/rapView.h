#pragma once

#include "PageModel.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QLineEdit;
class QScrollArea;
class rapPrint;
class RapStronaWidok;

// "Podgląd wydruku": the pages of a report the print window has just built, paged and zoomed. The window
// keeps its own copy of the pages, so printing from it (a fresh run of the template in the print window)
// never changes what it shows. Closing gives the focus back to the print window.
class rapView : public QDialog
{
    Q_OBJECT
public:
    rapView(report::PageModel strony, rapPrint* oknoParent);
    ~rapView() override;

    // One command of the tool bar by its tag: "Print", "First", "Prev", "Next", "Last", "Page", "Width".
    void ViewKomenda(const QString& tag);

    // The page shown (from 1), the number of pages and the zoom in per cent.
    int Strona() const { return m_strona + 1; }
    int Stron() const { return int(m_strony.pages.size()); }
    int Zoom() const;

    // Enter in the page box and in the zoom box with the text typed.
    void StronaWpisz(const QString& tekst);
    void ZoomWpisz(const QString& tekst);

    QLineEdit* poleStrony() const { return m_txtStrona; }
    QComboBox* poleZoom() const { return m_cmbZoom; }
    QAction* przycisk(const QString& tag) const;

    void done(int wynik) override;

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;

private:
    enum class Tryb { Procent, Szerokosc, CalaStrona };
    void Pokaz(int strona);
    void RozmiarPoczatkowy(int pasek);
    void UstawZoom(Tryb tryb, int procent);
    void Drukuj();

    report::PageModel m_strony;
    QPointer<rapPrint> m_oknoParent;
    RapStronaWidok* m_widok = nullptr;
    QScrollArea* m_przewijanie = nullptr;
    QLineEdit* m_txtStrona = nullptr;
    QComboBox* m_cmbZoom = nullptr;
    QList<QAction*> m_przyciski;
    int m_strona = 0;
    Tryb m_tryb = Tryb::Procent;
    int m_procent = 100;
};
