#pragma once

#include "RapStyl.h"

#include <QDialog>
#include <QImage>
#include <memory>

namespace Ui {
class rapParStyl;
}

// "Styl raportów": the standard report style or the user's own, edited against a sample page. The window
// edits a copy of the style read from the open database; OK saves the copy and puts it in force, Anuluj
// leaves the style in force as it was. A user who may only view, or a read-only database, cannot save.
class rapParStyl : public QDialog
{
    Q_OBJECT
public:
    explicit rapParStyl(QWidget* parent = nullptr);
    ~rapParStyl() override;

    const RapStylRec& Styl() const { return m_styl; }
    bool MozeZapisac() const { return m_mozeZapisac; }

private:
    void Pokaz();
    void ElementPokaz();
    void Zmiana();
    void FontZmiana();
    void StandardKlik(bool zaznaczony);
    void OkClick();
    void PodgladKlik();
    void ProbkaOdswiez();
    QString* Element();

    std::unique_ptr<Ui::rapParStyl> ui;
    RapStylRec m_styl;
    QImage m_logo;
    bool m_wczytywanie = false;
    bool m_mozeZapisac = false;
};
