/*
 * Narrows a register selector by the current user's exclusion list: the SQL is rebuilt around the
 * register keys read from the open database, entries that are not keys are reported without
 * stopping the rest, and the list is reloaded.
 */
#include "ModSysWykluczenia.h"

#include "AppInfo.h"
#include "ErrorShow.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "VorCombo.h"

void ComboWykluczenia(VorCombo& combo, const QString& tabela, const QString& pole)
{
    // With no keys this only cuts out the old WHERE clause, before the list is read.
    combo.SetSql(WykluczeniaSql(combo.Sql(), pole, {}));
    const QString lista = BaseParRead(BazaDatabase, WykluczeniaKlucz(tabela), QString());
    QStringList bledne;
    const QList<qint32> klucze = WykluczeniaKlucze(lista, &bledne);
    // The bad entries are shown but are still left out of the keys used below.
    if (!bledne.isEmpty()) {
        ErrInfo blad;
        blad.Number = 13;
        blad.Description = QStringLiteral("Niezgodność typów: lista wykluczeń rejestrów %1 zawiera błędne "
                                          "wpisy: %2")
                               .arg(WykluczeniaKlucz(tabela), bledne.join(QLatin1Char(',')));
        blad.Source = AppProductName();
        ErrorShow(QStringLiteral("ComboWykluczenia"), blad);
    }
    combo.SetSql(WykluczeniaSql(combo.Sql(), pole, klucze));
    combo.Refresh();
}
