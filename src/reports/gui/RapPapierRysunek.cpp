/*
 * Draws the margins window's page preview. Ustaw stores the page size and unprintable margins in
 * twips, the template width, and the top, bottom and left margins in millimetres. Papier fits the
 * page into the widget in pixels, and Raport places the report on the page in twips. paintEvent
 * scales the painter from twips to pixels, so both rectangles share one frame.
 */
#include "RapPapierRysunek.h"

#include "RapMarginesy.h"

#include <QPainter>

RapPapierRysunek::RapPapierRysunek(QWidget* parent) : QWidget(parent) {}

void RapPapierRysunek::Wyczysc()
{
    // An empty size makes Papier and Raport empty, so paintEvent draws nothing.
    m_strona = QSizeF();
    update();
}

void RapPapierRysunek::Ustaw(QSizeF strona, QMarginsF niedrukowalne, int szablon, int gornyMm, int dolnyMm,
                             int lewyMm)
{
    m_strona = strona;
    m_niedrukowalne = niedrukowalne;
    m_szablon = szablon;
    m_gorny = gornyMm;
    m_dolny = dolnyMm;
    m_lewy = lewyMm;
    update();
}

QRectF RapPapierRysunek::Raport() const
{
    if (m_strona.isEmpty())
        return {};
    const double gora = m_gorny * TwipsNaMm;
    // The left margin is clamped so the report never runs past the right edge: with a page 11906
    // wide and a template 10000 wide, no left margin beyond 1906 is drawn.
    const double lewy = qMin(m_lewy * TwipsNaMm, qMax(0.0, m_strona.width() - m_szablon));
    return QRectF(lewy, gora, qMin<double>(m_szablon, m_strona.width()),
                  qMax(0.0, m_strona.height() - gora - m_dolny * TwipsNaMm));
}

QRectF RapPapierRysunek::Papier() const
{
    if (m_strona.isEmpty())
        return {};
    // 4 px stay free at left and top but 8 at right and bottom, leaving room for the 3 px shadow.
    const QRectF pole = QRectF(rect()).adjusted(4, 4, -8, -8);
    const double skala = qMin(pole.width() / m_strona.width(), pole.height() / m_strona.height());
    const QSizeF rozmiar = m_strona * skala;
    return QRectF(pole.left() + (pole.width() - rozmiar.width()) / 2,
                  pole.top() + (pole.height() - rozmiar.height()) / 2, rozmiar.width(), rozmiar.height());
}

void RapPapierRysunek::paintEvent(QPaintEvent*)
{
    const QRectF papier = Papier();
    if (papier.isEmpty())
        return;
    QPainter p(this);
    p.fillRect(papier.translated(3, 3), Qt::black);
    p.fillRect(papier, palette().color(QPalette::Base));
    const double skala = papier.width() / m_strona.width();
    p.translate(papier.topLeft());
    p.scale(skala, skala);
    // Pen width 0 is cosmetic, one pixel whatever the scale.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(QBrush(Qt::darkGray, Qt::DiagCrossPattern));
    p.drawRect(Raport());
    p.setPen(QPen(Qt::gray, 0));
    const double w = m_strona.width(), h = m_strona.height();
    const QMarginsF& n = m_niedrukowalne;
    p.drawLine(QLineF(n.left(), 0, n.left(), h));
    p.drawLine(QLineF(w - n.right(), 0, w - n.right(), h));
    p.drawLine(QLineF(0, n.top(), w, n.top()));
    p.drawLine(QLineF(0, h - n.bottom(), w, h - n.bottom()));
}
