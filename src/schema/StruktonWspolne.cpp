#include "StruktonWspolne.h"

#include "ModSysSettings.h"
#include "jet/DBEngine.h"
#include "jet/Database.h"

std::optional<SchemaWersja> StruktonWersja(jet::Database& db)
{
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = ?"),
                         {SchemaProgramKod()}, jet::dbOpenSnapshot);
    std::optional<SchemaWersja> w;
    if (!rs.Eof())
        w = SchemaWersja{rs.Fields(0).Value().toInt(), rs.Fields(1).Value().toInt()};
    rs.Close();
    return w;
}

QString StruktonStatusKlucz()
{
    return SuiteKey + QStringLiteral("\\Strukton bazy");
}

QString StruktonStatusWartosc()
{
    return QStringLiteral("Aktualizacja status");
}

QString NaprawaStratyTekst(const QString& plik, const QList<jet::RepairLoss>& straty, const QString& oryginal)
{
    QStringList tabele;
    for (const jet::RepairLoss& s : straty)
        tabele << s.table + QStringLiteral(": ") +
                      (s.lost() < 0 ? QStringLiteral("wszystkie wiersze") : QString::number(s.lost()));
    return QStringLiteral("Naprawa bazy: ") + plik +
           QStringLiteral(
               " nie odzyskała wszystkich danych. Wiersze, których nie udało się odzyskać (tabela: "
               "liczba wierszy): ") +
           tabele.join(QStringLiteral("; ")) +
           QStringLiteral(". Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ") + oryginal +
           QLatin1Char('.');
}
