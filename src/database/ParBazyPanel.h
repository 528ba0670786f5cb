#pragma once

#include <QWidget>
#include <memory>

class QGroupBox;
class VorClick;

namespace Ui {
class ParBazyPanel;
}

// The maintenance settings of one known database (its subkey under "Bazy danych"): compacting, archive
// copies and the replica, as the database properties dialog `dlgBazaWlas` and the known-databases dialog
// `dlgBazaRejestr` show and edit them. A dialog puts the panel in, or moves its parts (fraPlik,
// fraDefrag, fraArchiw, fraReplika) onto its own tabs; the dialog hides its own replica tab.
class ParBazyPanel : public QWidget
{
    Q_OBJECT
public:
    // The dialog the panel serves: it decides the captions and which controls are there (the file path
    // only in dlgBazaRejestr, daily copies only in dlgBazaWlas).
    enum class Okno { BazaWlas, BazaRejestr };

    explicit ParBazyPanel(QWidget* parent = nullptr);
    ~ParBazyPanel() override;

    Okno GetOkno() const { return m_okno; }
    void SetOkno(Okno okno);

    // Fills the controls from the subkey of that name, which becomes the current subkey. A failure ends
    // the reading: the controls keep what they got so far.
    void ParBazyOdczyt(const QString& nazwa);
    // Writes the controls into the current subkey (created when missing); a failing write is skipped.
    // Nothing is written before a subkey was read. Folder, Aktywna and the two dates are never written.
    void ParBazyZapisz();
    // The copy folder the tab shows, and its saving alone into the current subkey (errors go to the caller).
    QString KopiaFolder() const;
    void KopiaFolderZapisz();
    // The current subkey's name ("" before the first reading).
    QString Klucz() const { return m_klucz; }
    // Points the next saving at another subkey (the database's key after a rename); the controls stay.
    void KluczUstaw(const QString& nazwa) { m_klucz = nazwa; }

    QWidget* fraPlik() const;
    QGroupBox* fraDefrag() const;
    QGroupBox* fraArchiw() const;
    QGroupBox* fraReplika() const;

signals:
    // The replica controls were switched on or off with `cbReplika` (dlgBazaWlas follows with
    // `cmdReplika`).
    void ReplikaEnable(bool on);

private:
    void cbReplika_Click();
    void cbKopia_Click();
    void FolderWybierz(VorClick* box);

    std::unique_ptr<Ui::ParBazyPanel> ui;
    Okno m_okno = Okno::BazaWlas;
    QString m_klucz;
};
