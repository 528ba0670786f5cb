/*
 * Shows the pages of one report run in a window of its own, one page at a time, with page stepping
 * and three zoom modes, and sends a print back to the print window that opened it. The constructor
 * builds a toolbar whose actions carry a tag in their data, and ViewKomenda acts on that tag.
 * RapStronaWidok sits in a scroll area and draws the current page of the owned PageModel at a
 * scale in pixels per twip. Pokaz picks that page and UstawZoom sets that scale. A resize of the
 * scroll area re-fits the page in the Page and Width modes, and done gives focus back to the print
 * window and then forgets it.
 */
#include "rapView.h"

#include "DialogLook.h"
#include "ErrorShow.h"
#include "IDesktop.h"
#include "ModPrgIkony.h"
#include "MousePointer.h"
#include "RepTeksty.h"
#include "ReportPainter.h"
#include "ReportPrinter.h"
#include "rapPrint.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

// One page of the report at a scale.
class RapStronaWidok : public QWidget
{
public:
    // Draws nothing but a white sheet until strona is set.
    explicit RapStronaWidok(QWidget* parent) : QWidget(parent) {}

    // Points into the viewer's own page list, so it stays valid only while that list is left
    // unchanged.
    const report::Page* strona = nullptr;
    QSizeF papier;    // twips
    double skala = 1; // pixels per twip

    // The fixed size is what lets the scroll area scroll. At 96 dpi and scale 1/15, a width of
    // 11906 twips gives qCeil(793.7) = 794 pixels.
    void przelicz()
    {
        setFixedSize(QSize(qCeil(papier.width() * skala), qCeil(papier.height() * skala)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The paper is filled first, so a missing page still shows as a blank sheet.
        p.fillRect(rect(), Qt::white);
        if (!strona)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        // After scaling, paintPage works in twips, and the page is drawn the same at every zoom.
        p.scale(skala, skala);
        report::paintPage(p, *strona);
    }
};

namespace {

// Pixels of the screen per twip at 100 per cent.
double pikseleNaTwip(const QWidget* w)
{
    // A twip is 1/1440 inch. At 96 dpi this gives 0.0667, and at 144 dpi it gives 0.1.
    return w->logicalDpiX() / 1440.0;
}

// A typed whole number above 0 (halves to the even neighbour), or 0.
int dodatnia(const QString& tekst)
{
    bool ok = false;
    // The system locale is tried first and the C form ("2.5") second, so both decimal marks are
    // accepted. Under ties-to-even, "2.5" gives 2 and "3.5" gives 4. Text, zero and negatives give
    // 0.
    const double v = QLocale().toDouble(tekst.trimmed(), &ok);
    const double w = ok ? v : tekst.trimmed().toDouble(&ok);
    if (!ok || !(w > 0))
        return 0;
    return int(std::nearbyint(w));
}

} // namespace

rapView::rapView(report::PageModel strony, rapPrint* oknoParent)
    : QDialog(oknoParent), m_strony(std::move(strony)), m_oknoParent(oknoParent)
{
    setObjectName(QStringLiteral("rapView"));
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    DialogLookSet(this, DialogSize::Free);

    // Each action keeps its tag in data(). ViewKomenda dispatches on the tag, and przycisk finds
    // the action by the same tag, so the tags here must match the ones tested there.
    auto* pasek = new QToolBar(this);
    pasek->setObjectName(QStringLiteral("coolMenu"));
    const auto dodaj = [this, pasek](const char* tag, const char* podpowiedz, const QIcon& ikona,
                                     bool zaznaczany = false) {
        QAction* a = pasek->addAction(ikona, QString());
        a->setToolTip(QString::fromUtf8(podpowiedz));
        a->setData(QString::fromLatin1(tag));
        a->setCheckable(zaznaczany);
        connect(a, &QAction::triggered, this, [this, a] { ViewKomenda(a->data().toString()); });
        // Only the tagged actions are kept; "Zamknij" below is not, so przycisk never returns it.
        m_przyciski << a;
    };
    dodaj("Print", "Drukuj...", IkonaNarzedzi(Ikona::Drukuj));
    pasek->addSeparator();
    dodaj("First", "Pierwsza strona", style()->standardIcon(QStyle::SP_MediaSkipBackward));
    dodaj("Prev", "Poprzednia strona", style()->standardIcon(QStyle::SP_MediaSeekBackward));
    m_txtStrona = new QLineEdit(QStringLiteral("1"), pasek);
    m_txtStrona->setObjectName(QStringLiteral("txtStrona"));
    m_txtStrona->setMaximumWidth(60);
    pasek->addWidget(m_txtStrona);
    dodaj("Next", "Następna strona", style()->standardIcon(QStyle::SP_MediaSeekForward));
    dodaj("Last", "Ostatnia strona", style()->standardIcon(QStyle::SP_MediaSkipForward));
    pasek->addSeparator();
    dodaj("Page", "Podgląd całej strony", style()->standardIcon(QStyle::SP_TitleBarNormalButton), true);
    dodaj("Width", "Podgląd szerokości strony", style()->standardIcon(QStyle::SP_TitleBarMaxButton), true);
    m_cmbZoom = new QComboBox(pasek);
    m_cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    m_cmbZoom->setEditable(true);
    m_cmbZoom->addItems({QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
                         QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"),
                         QStringLiteral("300"), QStringLiteral("400")});
    pasek->addWidget(m_cmbZoom);
    pasek->addSeparator();
    QAction* zamknij = pasek->addAction(QStringLiteral("Zamknij"));
    connect(zamknij, &QAction::triggered, this, &QDialog::close);

    m_przewijanie = new QScrollArea(this);
    m_przewijanie->setObjectName(QStringLiteral("CRView"));
    m_przewijanie->setAlignment(Qt::AlignHCenter);
    m_przewijanie->setBackgroundRole(QPalette::Dark);
    // The paper size is set before Pokaz and UstawZoom call przelicz, which needs it.
    m_widok = new RapStronaWidok(m_przewijanie);
    m_widok->papier = m_strony.pageSize;
    m_przewijanie->setWidget(m_widok);
    // Lets eventFilter re-fit the page when the scroll area is resized.
    m_przewijanie->installEventFilter(this);
    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->setSpacing(0);
    uklad->addWidget(pasek);
    uklad->addWidget(m_przewijanie, 1);

    connect(m_txtStrona, &QLineEdit::returnPressed, this, [this] { StronaWpisz(m_txtStrona->text()); });
    // Typed zoom levels are applied without being added to the list.
    m_cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    connect(m_cmbZoom, &QComboBox::textActivated, this, &rapView::ZoomWpisz);
    connect(m_cmbZoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ZoomWpisz(m_cmbZoom->currentText()); });

    // The first page is shown before the initial size is worked out, so the page box is filled
    // from the start.
    Pokaz(0);
    RozmiarPoczatkowy(pasek->sizeHint().height());
}

// The window is sized to fit the page plus ramki (frames, scroll bar and 8 pixels). At 96 dpi, 794
// + 2 + 16 + 8 = 820 pixels. That fits under 95% of a 1920-pixel screen, so the page opens at
// 100%. When only 800 pixels are available, the cap is 760, and the page opens in Width mode.
void rapView::RozmiarPoczatkowy(int pasek)
{
    // A whole page at 100 per cent, as far as the screen allows; a page wider than the screen is shown
    // at the width of the window.
    const QSizeF papier = m_strony.pageSize.isEmpty() ? QSizeF(11906, 16838) : m_strony.pageSize;
    const int ramki = 2 * m_przewijanie->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const QSize strona(qCeil(papier.width() * pikseleNaTwip(this)),
                       qCeil(papier.height() * pikseleNaTwip(this)));
    // The print window's screen is used when there is one, and 1024×768 is assumed when no screen
    // is found.
    const QScreen* ekran = parentWidget() ? parentWidget()->screen() : screen();
    const QRect dostepny = ekran ? ekran->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize rozmiar(qMin(strona.width() + ramki, dostepny.width() * 95 / 100),
                        qMin(strona.height() + ramki + pasek, dostepny.height() * 90 / 100));
    resize(rozmiar);
    if (strona.width() + ramki <= rozmiar.width()) {
        UstawZoom(Tryb::Procent, 100);
        return;
    }
    przycisk(QStringLiteral("Width"))->setChecked(true);
    UstawZoom(Tryb::Szerokosc, 100);
}

rapView::~rapView() = default;

QAction* rapView::przycisk(const QString& tag) const
{
    for (QAction* a : m_przyciski)
        if (a->data().toString() == tag)
            return a;
    return nullptr;
}

int rapView::Zoom() const
{
    // Turns the scale back into a percentage of 100% at this screen's dpi. A scale of 0.1 at 96
    // dpi gives 150.
    return qRound(m_widok->skala / pikseleNaTwip(this) * 100);
}

void rapView::Pokaz(int strona)
{
    // The page is clamped, so Prev on the first page or Next on the last page stays put. With no
    // pages, the bound is 0 and nothing is drawn.
    m_strona = qBound(0, strona, qMax(0, Stron() - 1));
    m_widok->strona = m_strony.pages.isEmpty() ? nullptr : &m_strony.pages.at(m_strona);
    m_widok->update();
    m_txtStrona->setText(QString::number(Strona()));
}

void rapView::UstawZoom(Tryb tryb, int procent)
{
    m_tryb = tryb;
    m_procent = procent;
    const QSizeF papier = m_strony.pageSize.isEmpty() ? QSizeF(11906, 16838) : m_strony.pageSize;
    // Page mode fits the whole page into the viewport minus 4 pixels. It takes the smaller of the
    // width and height ratios.
    const QSize obszar = m_przewijanie->viewport()->size() - QSize(4, 4);
    switch (tryb) {
    case Tryb::Procent:
        m_widok->skala = pikseleNaTwip(this) * procent / 100.0;
        break;
    case Tryb::Szerokosc: {
        // Room kept for the vertical scroll bar, which a page drawn this wide brings.
        const int szerokosc = m_przewijanie->width() - 2 * m_przewijanie->frameWidth() -
                              style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
        // Example: an 818-pixel area with a 1-pixel frame and a 16-pixel bar leaves 796 pixels.
        // 796 / 11906 is about 0.0669, which shows as 100 at 96 dpi. qMax keeps the scale above
        // zero when the window is tiny.
        m_widok->skala = qMax(1, szerokosc) / papier.width();
        break;
    }
    case Tryb::CalaStrona:
        m_widok->skala =
            qMin(qMax(1, obszar.width()) / papier.width(), qMax(1, obszar.height()) / papier.height());
        break;
    }
    m_widok->przelicz();
    // The box shows the level the page is drawn at, whichever way it was chosen.
    m_cmbZoom->setEditText(QString::number(Zoom()));
}

void rapView::ViewKomenda(const QString& tag)
{
    // Updates are held off and a busy pointer is shown while a page or zoom change redraws.
    setUpdatesEnabled(false);
    MousePointerBusy();
    if (tag == QLatin1String("Page") || tag == QLatin1String("Width")) {
        // Page and Width are checkable, and clicking one toggles it. Both are set here explicitly,
        // so clicking an already-checked mode leaves it checked and the other unchecked.
        przycisk(QStringLiteral("Page"))->setChecked(tag == QLatin1String("Page"));
        przycisk(QStringLiteral("Width"))->setChecked(tag == QLatin1String("Width"));
        UstawZoom(tag == QLatin1String("Page") ? Tryb::CalaStrona : Tryb::Szerokosc, m_procent);
    } else if (tag == QLatin1String("First")) {
        Pokaz(0);
    } else if (tag == QLatin1String("Prev")) {
        Pokaz(m_strona - 1);
    } else if (tag == QLatin1String("Next")) {
        Pokaz(m_strona + 1);
    } else if (tag == QLatin1String("Last")) {
        Pokaz(Stron() - 1);
    } else if (tag == QLatin1String("Print")) {
        // The hold is lifted before the modal printer dialog opens, so that dialog and the print
        // run are drawn with a normal pointer.
        setUpdatesEnabled(true);
        MousePointerDefault();
        Drukuj();
    }
    m_txtStrona->setText(QString::number(Strona()));
    MousePointerDefault();
    setUpdatesEnabled(true);
}

void rapView::Drukuj()
{
    // After done, the pointer is cleared, so a late Print does nothing.
    if (!m_oknoParent)
        return;
    QPrinter& drukarka = ReportPrinter();
    // A cancelled printer dialog ends here, and nothing is printed.
    if (!Desktop().PrintDialog(drukarka))
        return;
    try {
        rapPrint& okno = *m_oknoParent;
        // The print window's parameter grid is read again and the print checks are repeated.
        // RepWydrukPrzebieg can stop the print.
        okno.ParametryPobierz();
        RepWydrukIlosc(okno.stan, QStringLiteral("drukuj"));
        if (!RepWydrukPrzebieg(okno.stan, 1))
            return;
        // Only an explicit page range is passed on. Otherwise od and doStrony are 0, which prints
        // every page.
        const bool zakres = drukarka.printRange() == QPrinter::PageRange;
        bool powtorz = false;
        // The report is built again; these pages stay as they are.
        okno.RepPrint(QStringLiteral("Drukuj"), okno.Szablon(), powtorz, false, drukarka.copyCount(),
                      drukarka.collateCopies(), zakres ? drukarka.fromPage() : 0,
                      zakres ? drukarka.toPage() : 0);
    } catch (...) {
        // Errors from the rebuild are shown here and not passed out of the slot.
        ErrorShow(QStringLiteral("rapView:Print"));
    }
}

void rapView::StronaWpisz(const QString& tekst)
{
    const int n = dodatnia(tekst);
    if (n <= 0)
        return;
    // The typed number counts from 1, and Pokaz clamps it, so "99" on a 5-page report shows page
    // 5.
    Pokaz(n - 1);
    m_txtStrona->selectAll();
}

void rapView::ZoomWpisz(const QString& tekst)
{
    bool ok = false;
    // Only the C form is read here. "37.9" gives 37, and "0.5" is rejected because it truncates to
    // 0.
    const double v = tekst.trimmed().toDouble(&ok);
    if (!ok || !(v > 0) || int(v) <= 0)
        return;
    // A typed level leaves both fit modes, so a later resize keeps this percentage.
    przycisk(QStringLiteral("Page"))->setChecked(false);
    przycisk(QStringLiteral("Width"))->setChecked(false);
    UstawZoom(Tryb::Procent, int(v));
}

bool rapView::eventFilter(QObject* obiekt, QEvent* zdarzenie)
{
    // "Page" and "Width" follow the size of the viewer.
    if (obiekt == m_przewijanie && zdarzenie->type() == QEvent::Resize && m_tryb != Tryb::Procent)
        UstawZoom(m_tryb, m_procent);
    // The event goes on to the base class, so the scroll area still resizes normally.
    return QDialog::eventFilter(obiekt, zdarzenie);
}

void rapView::done(int wynik)
{
    // Hiding first keeps the viewer from showing while the print window comes back to the front.
    hide();
    if (m_oknoParent) {
        // The print window is enabled and given focus again before the pointer to it is dropped.
        m_oknoParent->setEnabled(true);
        m_oknoParent->activateWindow();
        m_oknoParent->setFocus();
    }
    m_oknoParent = nullptr;
    MousePointerDefault();
    QDialog::done(wynik);
}
