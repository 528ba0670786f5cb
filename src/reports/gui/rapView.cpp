#include "rapView.h"

#include "ErrorShow.h"
#include "IDesktop.h"
#include "MousePointer.h"
#include "RepTeksty.h"
#include "ReportPainter.h"
#include "ReportPrinter.h"
#include "rapPrint.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QtMath>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

// One page of the report at a scale.
class RapStronaWidok : public QWidget
{
public:
    explicit RapStronaWidok(QWidget* parent) : QWidget(parent) {}

    const report::Page* strona = nullptr;
    QSizeF papier;    // twips
    double skala = 1; // pixels per twip

    void przelicz()
    {
        setFixedSize(QSize(qCeil(papier.width() * skala), qCeil(papier.height() * skala)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!strona)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(skala, skala);
        report::paintPage(p, *strona);
    }
};

namespace {

// Pixels of the screen per twip at 100 per cent.
double pikseleNaTwip(const QWidget* w)
{
    return w->logicalDpiX() / 1440.0;
}

// A typed whole number above 0 (halves to the even neighbour), or 0.
int dodatnia(const QString& tekst)
{
    bool ok = false;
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
    resize(822, 498); // 12330 by 7470 twips

    auto* pasek = new QToolBar(this);
    pasek->setObjectName(QStringLiteral("coolMenu"));
    const auto dodaj = [this, pasek](const char* tag, const char* podpowiedz, QStyle::StandardPixmap ikona,
                                     bool zaznaczany = false) {
        QAction* a = pasek->addAction(style()->standardIcon(ikona), QString());
        a->setToolTip(QString::fromUtf8(podpowiedz));
        a->setData(QString::fromLatin1(tag));
        a->setCheckable(zaznaczany);
        connect(a, &QAction::triggered, this, [this, a] { ViewKomenda(a->data().toString()); });
        m_przyciski << a;
    };
    dodaj("Print", "Drukuj...", QStyle::SP_DialogSaveButton);
    pasek->addSeparator();
    dodaj("First", "Pierwsza strona", QStyle::SP_MediaSkipBackward);
    dodaj("Prev", "Poprzednia strona", QStyle::SP_MediaSeekBackward);
    m_txtStrona = new QLineEdit(QStringLiteral("1"), pasek);
    m_txtStrona->setObjectName(QStringLiteral("txtStrona"));
    m_txtStrona->setMaximumWidth(60);
    pasek->addWidget(m_txtStrona);
    dodaj("Next", "Następna strona", QStyle::SP_MediaSeekForward);
    dodaj("Last", "Ostatnia strona", QStyle::SP_MediaSkipForward);
    pasek->addSeparator();
    dodaj("Page", "Podgląd całej strony", QStyle::SP_TitleBarNormalButton, true);
    dodaj("Width", "Podgląd szerokości strony", QStyle::SP_TitleBarMaxButton, true);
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
    m_widok = new RapStronaWidok(m_przewijanie);
    m_widok->papier = m_strony.pageSize;
    m_przewijanie->setWidget(m_widok);
    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->setSpacing(0);
    uklad->addWidget(pasek);
    uklad->addWidget(m_przewijanie, 1);

    connect(m_txtStrona, &QLineEdit::returnPressed, this, [this] { StronaWpisz(m_txtStrona->text()); });
    m_cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    connect(m_cmbZoom, &QComboBox::textActivated, this, &rapView::ZoomWpisz);
    connect(m_cmbZoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ZoomWpisz(m_cmbZoom->currentText()); });

    Pokaz(0);
    UstawZoom(Tryb::Procent, 100);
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
    return qRound(m_widok->skala / pikseleNaTwip(this) * 100);
}

void rapView::Pokaz(int strona)
{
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
    const QSize obszar = m_przewijanie->viewport()->size() - QSize(4, 4);
    switch (tryb) {
    case Tryb::Procent:
        m_widok->skala = pikseleNaTwip(this) * procent / 100.0;
        break;
    case Tryb::Szerokosc:
        m_widok->skala = qMax(1, obszar.width()) / papier.width();
        break;
    case Tryb::CalaStrona:
        m_widok->skala =
            qMin(qMax(1, obszar.width()) / papier.width(), qMax(1, obszar.height()) / papier.height());
        break;
    }
    m_widok->przelicz();
    if (tryb == Tryb::Procent)
        m_cmbZoom->setEditText(QString::number(procent));
    else
        m_cmbZoom->setEditText(QString());
}

void rapView::ViewKomenda(const QString& tag)
{
    setUpdatesEnabled(false);
    MousePointerBusy();
    if (tag == QLatin1String("Page") || tag == QLatin1String("Width")) {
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
    if (!m_oknoParent)
        return;
    QPrinter& drukarka = ReportPrinter();
    if (!Desktop().PrintDialog(drukarka))
        return;
    try {
        rapPrint& okno = *m_oknoParent;
        okno.ParametryPobierz();
        RepWydrukIlosc(okno.stan, QStringLiteral("drukuj"));
        if (!RepWydrukPrzebieg(okno.stan, 1))
            return;
        const bool zakres = drukarka.printRange() == QPrinter::PageRange;
        bool powtorz = false;
        // The report is built again; these pages stay as they are.
        okno.RepPrint(QStringLiteral("Drukuj"), okno.Szablon(), powtorz, false, drukarka.copyCount(),
                      drukarka.collateCopies(), zakres ? drukarka.fromPage() : 0,
                      zakres ? drukarka.toPage() : 0);
    } catch (...) {
        ErrorShow(QStringLiteral("rapView:Print"));
    }
}

void rapView::StronaWpisz(const QString& tekst)
{
    const int n = dodatnia(tekst);
    if (n <= 0)
        return;
    Pokaz(n - 1);
    m_txtStrona->selectAll();
}

void rapView::ZoomWpisz(const QString& tekst)
{
    bool ok = false;
    const double v = tekst.trimmed().toDouble(&ok);
    if (!ok || !(v > 0) || int(v) <= 0)
        return;
    przycisk(QStringLiteral("Page"))->setChecked(false);
    przycisk(QStringLiteral("Width"))->setChecked(false);
    UstawZoom(Tryb::Procent, int(v));
}

void rapView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_tryb != Tryb::Procent)
        UstawZoom(m_tryb, m_procent);
}

void rapView::done(int wynik)
{
    hide();
    if (m_oknoParent) {
        m_oknoParent->setEnabled(true);
        m_oknoParent->activateWindow();
        m_oknoParent->setFocus();
    }
    m_oknoParent = nullptr;
    MousePointerDefault();
    QDialog::done(wynik);
}
