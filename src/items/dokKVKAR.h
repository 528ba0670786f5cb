#pragma once

#include "IBaseChange.h"
#include "IZrodloCommands.h"
#include "ZrodloDane.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class dokKVKAR;
}
class QTreeWidget;

// The item card: enters and edits one item with its notes and attached files. One card serves the whole
// program (PrzedmiotKarta.h opens it); an opener sets KarParent (and the panel KarControl), the Tag
// ("Nowy" or "Popraw") and writes the key text into txtIndkvi (KluczUstaw), whose change reads the card.
// While hidden the card holds "0". The row and its attachments are written in one transaction; an
// existing item keeps its register.
class dokKVKAR : public QDialog, public IBaseChange, public IZrodloCommands
{
    Q_OBJECT
public:
    explicit dokKVKAR(QWidget* parent = nullptr);
    ~dokKVKAR() override;

    QPointer<QWidget> KarParent;
    QPointer<QWidget> KarControl;
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    // Writes the key text into txtIndkvi; a changed text reads the card (KarOdczyt(Tag)).
    void KluczUstaw(const QString& tekst);
    QString Klucz() const;
    void KarOdczyt(const QString& opcja);
    // Checks, asks and saves; true when the card may close.
    bool KarZapisz(const QString& opcja);
    // The presets of an opener for a new item.
    void WlascicielUstaw(const QVariant& wlasciciel);
    void ParentUstaw(const QVariant& parent);

    void Zapisz(); // Zapisz and Ctrl+Enter: on success hides the card
    bool Anuluj(); // Anuluj and Esc: false when the card stays
    // The item list's focus after opening: the number (the serial number when the number box is
    // disabled) for a new item, the name for an existing one; it outlasts the activation that follows.
    void FokusOtwarcia();
    // Unloads the card; unsaved edits are asked about first (Tak saves). False when the card stays.
    bool Zamknij();
    void BaseChange() override;

    // Attachments (the page "Dołączone pliki, dokumenty").
    void ZrodloOdczyt(const ZrodloWlasciciel& w);
    void ZrodloDodaj(qint32 serial, const QString& nazwa, const QString& plik);
    bool ZrodloDolacz(bool nowy);
    void ZrodloOtworz();
    void ZrodloNowy() override;
    void ZrodloUsun() override;
    void ZrodloPlik() override;
    void ZrodloNazwa() override;
    QList<ZrodloWiersz> ZrodloLista() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void polacz();
    bool tylkoPodglad() const;
    // The card's right: the user may change the item shown (its register and the own-documents rule).
    bool edycja() const;
    // Zapisz and the commands that change the attachments follow the card's right.
    void prawaUstaw();
    void numerOdswiez();
    // Puts NumerNowy into the number box and remembers a failure marker it gave.
    void numerNowyWpisz();
    void parentLista();
    bool slownikPytaj(const QString& pytanie, const QString& komenda, const QString& okno);
    bool wszystkieRejestry() const;
    void opiekunOdswiez(const QString& opcja, qint32 klucz);
    void zrodloMenu(const QPoint& pozycja);
    void ukryj();
    qint32 rejestrKarty() const;

    std::unique_ptr<Ui::dokKVKAR> ui;
    QString m_tag;
    qint32 m_rejestr = 0; // the register of the item shown (0: a new item, the current register)
    bool m_bezCzyszczenia = false;
    bool m_wlasny = true; // the own-documents rule lets the user change the item shown (a new one: yes)
    QString m_numerBlad;               // the failure marker NumerNowy gave the new item shown (empty: none)
    QPointer<QWidget> m_fokusOtwarcia; // the opener's focus, taken at the next activation
    bool m_zamkniete = false;
};
