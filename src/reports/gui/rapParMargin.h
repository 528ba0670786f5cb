#pragma once

#include "RapMarginesy.h"

#include <QDialog>
#include <memory>

namespace Ui {
class rapParMargin;
}

// "Marginesy": the report margins the user's settings hold per printer and template paper, shown on a
// picture of the printer's page. The right margin shown is the one printing leaves beside the template.
// The printer chosen becomes the application's current printer.
class rapParMargin : public QDialog
{
    Q_OBJECT
public:
    explicit rapParMargin(QWidget* parent = nullptr);
    ~rapParMargin() override;

private:
    void DrukarkaWybor();
    void PapierRysuj();
    void MarginesyStandard();
    void MarginesZmiana();
    void StandardKlik();
    void Przelicz();
    void OkClick();
    QString Papier() const;

    std::unique_ptr<Ui::rapParMargin> ui;
    QList<RapDrukarka> m_drukarki;
    QSizeF m_strona; // the chosen printer's page as the chosen template paper lies, twips
    QMarginsF m_niedrukowalne;
    bool m_wczytywanie = false;
};
