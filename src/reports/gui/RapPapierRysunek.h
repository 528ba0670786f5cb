#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// The margins window's picture of the printer's page: the paper with its shadow, grey lines at the edges the
// printer cannot print on and the cross-hatched report between the margins. Sizes are twips of the page.
class RapPapierRysunek : public QWidget
{
    Q_OBJECT
public:
    explicit RapPapierRysunek(QWidget* parent = nullptr);

    // Nothing to draw (no printer).
    void Wyczysc();
    void Ustaw(QSizeF strona, QMarginsF niedrukowalne, int szablon, int gornyMm, int dolnyMm, int lewyMm);

    // The report's place on the page, in twips; empty when nothing is drawn.
    QRectF Raport() const;
    // The paper's place in the widget, in pixels, kept in proportion.
    QRectF Papier() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_strona;
    QMarginsF m_niedrukowalne;
    int m_szablon = 0;
    int m_gorny = 0;
    int m_dolny = 0;
    int m_lewy = 0;
};
