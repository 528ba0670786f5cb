#pragma once

#include <QString>
#include <QVariant>

// Reloading a list after a card was saved, putting the cursor on the saved row: opcja tells what was
// saved ("pracownik", "Nowy", "Popraw", "Usun" or empty), key the saved row's key (an employee key for
// the panel), kvi an item id where the window needs one (0 when not given).
class IKarRefreshRow
{
public:
    virtual ~IKarRefreshRow() = default;
    virtual void KarRefreshRow(const QString& opcja, const QVariant& key, qint32 kvi = 0) = 0;
};
