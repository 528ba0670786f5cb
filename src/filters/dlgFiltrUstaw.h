#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class dlgFiltrUstaw;
}

class QPushButton;
class VorList;

// "Wybierz filtr": the stored filters of a list window; applies the chosen one (its conditions checked
// against the window's own fields and rebuilt), creates and edits filters in the filter editor, deletes
// them.
class dlgFiltrUstaw : public QDialog
{
    Q_OBJECT
public:
    // cel: the window whose filters are listed; when none is given, the first visible document list, else
    // the active window.
    explicit dlgFiltrUstaw(QWidget* parent = nullptr, QWidget* cel = nullptr);
    ~dlgFiltrUstaw() override;

    // Fills the list from the store and sets the buttons.
    void RefreshFiltr();
    // The texts of the selected filter; false when there is nothing to apply (no condition, or a condition
    // that fails the check, which is reported).
    bool UtworzFiltr(QString& Query, QString& QueryHaving, QString& opisFiltr);
    // Applies the selected filter to the window; true when it was applied.
    bool Zastosuj();

    QWidget* Cel() const { return m_cel; }
    VorList* lstFiltr() const;
    QPushButton* cmdOK() const;
    QPushButton* cmdZastosuj() const;
    QPushButton* cmdAnuluj() const;
    QPushButton* cmdNowy() const;
    QPushButton* cmdPopraw() const;
    QPushButton* cmdUsun() const;

private:
    void cmdOKClick();
    void cmdUsunClick();
    void edytuj(bool nowy);
    QString sekcja() const;

    std::unique_ptr<Ui::dlgFiltrUstaw> ui;
    QPointer<QWidget> m_cel;
};

// The Filtr command: the filter list for the active list window, modal over the main window.
void FiltrPokaz(QWidget* wlasciciel);
