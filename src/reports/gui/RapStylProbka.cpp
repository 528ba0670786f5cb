/*
 * Holds a page model and draws its first page scaled into the widget, centred on white paper with
 * a black shadow; Pokaz replaces the model and repaints.
 */
#include "RapStylProbka.h"

#include "ReportPainter.h"

#include <QPainter>

RapStylProbka::RapStylProbka(QWidget* parent) : QWidget(parent) {}

void RapStylProbka::Pokaz(report::PageModel strona)
{
    m_strona = std::move(strona);
    update();
}

void RapStylProbka::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF papier = m_strona.pageSize;
    if (papier.isEmpty() || m_strona.pages.isEmpty())
        return;
    // 8 px are kept free across each dimension, so at least 4 px surround the centred paper.
    const double skala = qMin((width() - 8) / papier.width(), (height() - 8) / papier.height());
    const QSizeF rozmiar = papier * skala;
    const QPointF lewyGorny((width() - rozmiar.width()) / 2, (height() - rozmiar.height()) / 2);
    p.fillRect(QRectF(lewyGorny + QPointF(3, 3), rozmiar), Qt::black);
    p.fillRect(QRectF(lewyGorny, rozmiar), Qt::white);
    p.translate(lewyGorny);
    p.scale(skala, skala);
    report::paintPage(p, m_strona.pages.first());
}
