#pragma once

#include "RapEksport.h"

#include <QDialog>
#include <memory>

namespace Ui {
class rapExppar;
}

// "Parametry" of an export format: the page range (tab "Strony"), the separators and value formats of the
// delimited formats ("Format"), the spreadsheet options ("Excel") and the split HTML pages ("HTML"). OK
// hides it with its values kept for the export; Anuluj rejects it, and the export dialog then drops it.
class rapExppar : public QDialog
{
    Q_OBJECT
public:
    explicit rapExppar(QWidget* parent = nullptr);
    ~rapExppar() override;

    // Shows the tabs of a format code (the first of them selected); an unknown code changes nothing.
    void UstawOkno(int kod);

    // The values as the controls hold them.
    RapExpParametry Wartosci() const;

private:
    void ZakresKlik();
    void SzerokoscKlik();

    std::unique_ptr<Ui::rapExppar> ui;
};
