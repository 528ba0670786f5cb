#pragma once

#include "IBaseChange.h"

#include <QDialog>
#include <QPointer>

// The employee card: adds and edits one row of swpra. One card serves the whole program; an opener sets
// KarParent and the Tag ("Nowy" or "Popraw") and writes the key text into txtIndpra, whose change reads
// the card. After a save the card refreshes the panel and calls KarRefreshRow on KarParent.
class dokSWPRA : public QDialog, public IBaseChange
{
    Q_OBJECT
public:
    explicit dokSWPRA(QWidget* parent = nullptr);
    ~dokSWPRA() override;

    QPointer<QWidget> KarParent;
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    // True when the card was last closed after a successful save.
    bool bZapis = false;
    // The key of the employee saved last.
    QString nrPra;

    // Writes the key text into txtIndpra; a changed text reads the card.
    void KluczUstaw(const QString& tekst);
    void KarOdczyt(const QString& opcja);
    bool KarZapisz(const QString& opcja);
    void BaseChange() override;

private:
    QString m_tag;
};
