#include "ModPrgOkna.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

QList<QMdiSubWindow*> widoczne(QMdiArea* area, QMdiArea::WindowOrder porzadek = QMdiArea::CreationOrder)
{
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(porzadek))
        if (!w->isMinimized() && w->isVisible())
            out.append(w);
    return out;
}

// Splits the area into equal strips, one per window; the last strip takes what the division leaves.
void podziel(QMdiArea* area, Qt::Orientation kierunek)
{
    const QList<QMdiSubWindow*> okna = widoczne(area);
    if (okna.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(okna.size());
    const int krok = (kierunek == Qt::Vertical ? r.height() : r.width()) / n;
    for (int i = 0; i < n; ++i) {
        const bool ostatni = i == n - 1;
        okna[i]->showNormal();
        if (kierunek == Qt::Vertical)
            okna[i]->setGeometry(0, i * krok, r.width(), ostatni ? r.height() - i * krok : krok);
        else
            okna[i]->setGeometry(i * krok, 0, ostatni ? r.width() - i * krok : krok, r.height());
    }
}

} // namespace

void OknaKaskada(QMdiArea* area)
{
    // The windows keep their stacking, the active one on top; each is as large as the steps of the others
    // leave, never below two thirds of the area, so that a window without a size of its own stays usable.
    const QList<QMdiSubWindow*> okna = widoczne(area, QMdiArea::StackingOrder);
    if (okna.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(okna.size());
    QStyleOptionTitleBar opcje;
    opcje.initFrom(okna.first());
    const int krok =
        std::max(8, okna.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opcje, okna.first()));
    const int szer = std::max(r.width() - krok * (n - 1), r.width() * 2 / 3);
    const int wys = std::max(r.height() - krok * (n - 1), r.height() * 2 / 3);
    for (int i = 0; i < n; ++i) {
        okna[i]->showNormal();
        // Steps that would leave the area start again from its corner.
        const int x = (i * krok) % std::max(1, r.width() - szer + 1);
        const int y = (i * krok) % std::max(1, r.height() - wys + 1);
        okna[i]->setGeometry(x, y, szer, wys);
        okna[i]->raise();
    }
}

void OknaPoziomo(QMdiArea* area)
{
    podziel(area, Qt::Vertical);
}

void OknaPionowo(QMdiArea* area)
{
    podziel(area, Qt::Horizontal);
}

void IkonyUporzadkuj(QMdiArea* area)
{
    const QRect r = area->viewport()->rect();
    int x = 0;
    int y = r.bottom();
    for (QMdiSubWindow* w : area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        if (x > 0 && x + s.width() > r.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height() + 1);
        x += s.width();
    }
}
