/*
 * Draws each toolbar icon with QPainter on a 24-unit square, using four shared named colours and a
 * thin grey pen. IkonaNarzedzi runs the same drawing into transparent 24 and 48 pixel pixmaps,
 * scaled to fit, and puts both into one QIcon so Qt can pick the size it needs.
 */
#include "ModPrgIkony.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor Granat(0x1f, 0x4e, 0x8c);
const QColor Niebieski(0x6f, 0x9f, 0xd8);
const QColor Zloty(0xf2, 0xa9, 0x00);
const QColor Szary(0x50, 0x50, 0x50);

// Coordinates are in 24-unit space; the .5 offsets on stroked rectangles centre the 1.2-wide pen
// on pixel centres so the edges stay sharp at 24 px.
void rysuj(QPainter& p, Ikona ikona)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Szary, 1.2);
    switch (ikona) {
    case Ikona::Panel:
        p.setPen(pen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 19, 17));
        p.fillRect(QRectF(3, 4, 18, 3), Granat);
        p.fillRect(QRectF(4, 9, 6, 10), Niebieski);
        p.fillRect(QRectF(12, 9, 8, 4), Zloty);
        p.fillRect(QRectF(12, 15, 8, 4), Niebieski);
        break;
    case Ikona::Kartoteka:
        p.setPen(pen);
        p.setBrush(QColor(0xf5, 0xe6, 0xb8));
        p.drawRect(QRectF(4.5, 2.5, 15, 19));
        p.setPen(QPen(Granat, 1.4));
        // The lines fall at y 7, 10, 13 and 16; the next step, 19, is past 18, so there are four
        // lines.
        for (int y = 7; y <= 18; y += 3)
            p.drawLine(QPointF(7, y), QPointF(17, y));
        break;
    case Ikona::Drukuj:
        p.setPen(pen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 11, 7));
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        p.fillRect(QRectF(18, 11.5, 2, 1.5), QColor(0x2e, 0xa0, 0x3c));
        break;
    case Ikona::Pracownicy:
        p.setPen(Qt::NoPen);
        p.setBrush(Niebieski);
        p.drawEllipse(QRectF(13, 4, 7, 7));
        p.drawRoundedRect(QRectF(11, 12, 11, 9), 4, 4);
        p.setBrush(Granat);
        p.drawEllipse(QRectF(5, 3, 8, 8));
        p.drawRoundedRect(QRectF(2, 12, 14, 10), 4, 4);
        break;
    case Ikona::Sumuj: {
        // Square caps and miter joins keep the corners of the open five-point path (top bar, point
        // at 13,12, bottom bar) sharp instead of rounded.
        p.setPen(QPen(Granat, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        QPainterPath s;
        s.moveTo(18, 5);
        s.lineTo(6, 5);
        s.lineTo(13, 12);
        s.lineTo(6, 19);
        s.lineTo(18, 19);
        p.setBrush(Qt::NoBrush);
        p.drawPath(s);
        break;
    }
    case Ikona::Filtr: {
        // A closed outline: a wide top edge from x 3 to 21 narrows to a stem between x 10 and 14
        // that ends slanted, at y 18 on the left and y 20 on the right.
        QPainterPath f;
        f.moveTo(3, 4);
        f.lineTo(21, 4);
        f.lineTo(14, 12);
        f.lineTo(14, 20);
        f.lineTo(10, 18);
        f.lineTo(10, 12);
        f.closeSubpath();
        p.setPen(QPen(Granat, 1.2));
        p.setBrush(Zloty);
        p.drawPath(f);
        break;
    }
    case Ikona::Program:
        p.setPen(Qt::NoPen);
        p.setBrush(Granat);
        // A rounded square filling almost all of the space, with a 12-unit circle centred at
        // (12,12) drawn on top of it.
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        p.setBrush(Zloty);
        p.drawEllipse(QRectF(6, 6, 12, 12));
        break;
    }
}

} // namespace

QIcon IkonaNarzedzi(Ikona ikona)
{
    QIcon icon;
    // For 48 the scale is 2.0, so the same 24-unit drawing fills the larger pixmap.
    for (int size : {24, 48}) {
        QPixmap pm(size, size);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before anything
        // is drawn on it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(size / 24.0, size / 24.0);
        rysuj(p, ikona);
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
