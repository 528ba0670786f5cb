#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class rapIdent;
}

// "Identyfikatory raportów": the identifier of each template of the print window's list, kept in the
// database's parameters under the template key and printed on its reports. Only the identifiers the user
// changed are written, and nothing on a database that cannot be written or by a user who may only view.
class rapIdent : public QDialog
{
    Q_OBJECT
public:
    explicit rapIdent(QWidget* parent = nullptr);
    ~rapIdent() override;

    // Adds the row of one template: its title and key, with its identifier as stored (empty when none;
    // reading adds nothing to the database).
    void OdczytIdent(const QString& nazwa, const QString& symbol);

    // Writes the changed identifiers; false when the database cannot be written, the user may only view
    // or a write failed.
    bool IdentZapisz();

private:
    void Zapisz();

    std::unique_ptr<Ui::rapIdent> ui;
    QStringList m_stare; // the identifiers as read, row by row
};
