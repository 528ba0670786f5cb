#pragma once

#include "PageModel.h"

#include <QWidget>

// A page of a report drawn small: the style editor's sample page, scaled to fit the widget on white paper.
class RapStylProbka : public QWidget
{
    Q_OBJECT
public:
    explicit RapStylProbka(QWidget* parent = nullptr);

    void Pokaz(report::PageModel strona);
    const report::PageModel& Strona() const { return m_strona; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    report::PageModel m_strona;
};
