/*
 * Shared helpers for judging, repairing and upgrading the suite's database file.
 * StruktonBazaRodzaj decides whether a file is a database of this program and whether it is
 * damaged: it reads table names through the engine, or from the pages when the engine cannot. A
 * family of builders writes the Polish messages about change logs (-wal and -journal files) that
 * were applied, set aside or asked about, and about a repair's losses. Both repair messages end
 * with kopiaZdanie, which appends the kept copy, the applied logs, the set-aside logs and
 * odczytZDziennikiem's note on the reading saved. The Schema*Def functions turn the SchemaTabela
 * catalogue into jet definitions, keeping only what a given structure version has.
 */
#include "StruktonWspolne.h"

#include "DzError.h"
#include "ModSysSettings.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"
#include "jet/dao/Workspace.h"
#include "jet/pages/JetSalvage.h"
#include "jet/sql/JetErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// The program's mark in a catalogue: the suite's table dbprg, or the layer's dzsys_props beside a table
// of the program's structure. Names read from a damaged file are only compared here.
bool naszeTabele(const QStringList& tabele)
{
    // dbprg alone marks the file as the program's. Otherwise both dzsys_props and a catalogue
    // table are needed. For example, {"dzsys_props", "kvkar"} is ours, {"kvkar"} alone is not, and
    // {"DBPRG"} is, since case is ignored.
    bool wlasciwosci = false;
    bool programu = false;
    for (const QString& t : tabele) {
        if (t.compare(QLatin1String("dbprg"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("dzsys_props"), Qt::CaseInsensitive) == 0)
            wlasciwosci = true;
        else if (SchemaTabelaZnajdz(t))
            programu = true;
    }
    return wlasciwosci && programu;
}

// Which reading of the file the repair saved, when it weighed a log set aside, and why; the logs set aside
// it did not read, as not shown to be the register's own.
QString odczytZDziennikiem(const jet::RepairResult& wynik)
{
    // Three cases. If a log reading was saved, readWithTied chooses between the "not more lost,
    // keeps its changes" wording and the "fewer lost" wording. If logs were weighed but none
    // saved, the wording depends on whether losses were found. Otherwise nothing is said about a
    // reading.
    QString tekst;
    // A log this message names already is not named again.
    if (!wynik.readWith.isEmpty())
        tekst =
            QStringLiteral(" Naprawa odczytała bazę także razem z ") +
            (wynik.setAside.contains(wynik.readWith) ? QStringLiteral("tym dziennikiem")
                                                     : QStringLiteral("odłożonym dziennikiem zmian: ") +
                                                           QDir::toNativeSeparators(wynik.readWith)) +
            (wynik.readWithTied
                 ? QStringLiteral(", zapisanym przez program dla tej bazy. Samej bazy SQLite nie odczytuje "
                                  "w całości, a odczyt razem z tym dziennikiem nie traci więcej wierszy niż "
                                  "odczyt samej bazy (licząc jako utracone wiersze samej bazy, których w nim "
                                  "brak) i zachowuje zapisane w nim zmiany, więc to on został zapisany; "
                                  "dziennik pozostaje odłożony.")
                 : QStringLiteral(
                       ", zapisanym przez program dla tej bazy. Odczyt razem z nim traci mniej wierszy niż "
                       "odczyt samej bazy (licząc jako utracone wiersze samej bazy, których w nim brak), "
                       "więc to on został zapisany; dziennik pozostaje odłożony."));
    else if (!wynik.weighed.isEmpty()) {
        // The singular and plural wordings below both depend on this.
        const bool jeden = wynik.weighed.size() == 1;
        // Without a reading through a log, the losses told are those of the file read alone.
        if (wynik.losses.isEmpty())
            tekst = QStringLiteral(" Baza odczytana bez ") +
                    (jeden ? QStringLiteral("odłożonego dziennika zmian")
                           : QStringLiteral("odłożonych dzienników zmian")) +
                    QStringLiteral(" nie traci żadnego wiersza, więc zapisano ją bez zmian z ") +
                    (jeden ? QStringLiteral("dziennika.") : QStringLiteral("dzienników."));
        else
            tekst = jeden ? QStringLiteral(
                                " Naprawa odczytała bazę także razem z odłożonym dziennikiem zmian; odczyt "
                                "razem z nim nie traci mniej wierszy niż odczyt samej bazy, więc zapisano "
                                "bazę bez zmian z dziennika.")
                          : QStringLiteral(
                                " Naprawa odczytała bazę także razem z każdym z odłożonych dzienników zmian; "
                                "żaden z tych odczytów nie traci mniej wierszy niż odczyt samej bazy, więc "
                                "zapisano bazę bez zmian z dzienników.");
    }
    // A log that is the only one set aside has already been named in full by DziennikiObceTekst,
    // so it is called "this log". Any other unread log is listed by its path.
    QStringList nazwy;
    bool ten = false;
    for (const QString& d : wynik.notRead) {
        // Holds only when exactly one log was set aside and it is d.
        if (wynik.setAside == QStringList{d})
            ten = true;
        else
            nazwy << QDir::toNativeSeparators(d);
    }
    if (ten)
        tekst += QStringLiteral(
            " Naprawa nie odczytała bazy razem z tym dziennikiem: nie wiadomo, czy należy on do "
            "bazy w jej obecnej postaci.");
    // The singular and plural sentences differ, and an empty list adds nothing.
    if (nazwy.size() == 1)
        tekst += QStringLiteral(
                     " Obok bazy leży odłożony dziennik zmian, o którym nie wiadomo, czy należy do bazy "
                     "w jej obecnej postaci: ") +
                 nazwy.first() + QStringLiteral(". Naprawa nie odczytała bazy razem z nim.");
    else if (nazwy.size() > 1)
        tekst += QStringLiteral(
                     " Obok bazy leżą odłożone dzienniki zmian, o których nie wiadomo, czy należą do bazy "
                     "w jej obecnej postaci: ") +
                 nazwy.join(QStringLiteral("; ")) +
                 QStringLiteral(". Naprawa nie odczytała bazy razem z nimi.");
    return tekst;
}

// Where the file as found was kept, and the journals found beside it that were not applied.
QString kopiaZdanie(const QString& plik, const jet::RepairResult& wynik)
{
    // Order of the text: the untouched copy if one was kept, then applied logs, set-aside logs,
    // and the note on which reading was saved.
    QString tekst;
    if (!wynik.original.isEmpty())
        tekst = QStringLiteral(" Nienaruszona kopia bazy sprzed naprawy znajduje się w pliku: ") +
                QDir::toNativeSeparators(wynik.original) + QLatin1Char('.');
    return tekst + DziennikiPrzyjeteTekst(plik, wynik.applied) + DziennikiObceTekst(plik, wynik.setAside) +
           odczytZDziennikiem(wynik);
}

} // namespace

namespace {

QString dziennikRodzaj(const QString& sciezka)
{
    // Any path not ending in "-wal" counts as a rollback journal. For example, "baza.db-wal" gives
    // "-wal" and "baza.db-journal" gives "-journal".
    return sciezka.endsWith(QLatin1String("-wal")) ? QStringLiteral("-wal") : QStringLiteral("-journal");
}

// The file a log lay beside as the message names it: as the caller names the file it worked on, when it
// is that one; else by its whole path.
QString dziennikObokBazy(const QString& plik, const QString& baza)
{
    // Only file names are compared. With plik "baza.db", a log beside "D:/x/baza.db" is named as
    // "baza.db", while one beside "D:/y/inna.db" gets its full native path.
    if (baza.isEmpty() || QFileInfo(baza).fileName() == QFileInfo(plik).fileName())
        return plik;
    return QDir::toNativeSeparators(baza);
}

QString dziennikNazwa(const QString& obok, const QString& sciezka)
{
    // The log's name is rebuilt from the base name plus the kind from sciezka. For example, obok
    // "baza.db" and a "-wal" path give "(baza.db-wal)".
    return QStringLiteral(" Obok bazy ") + obok + QStringLiteral(" leżał dziennik zmian (") + obok +
           dziennikRodzaj(sciezka) + QLatin1Char(')');
}

} // namespace

// One passage per set-aside log. Replaced logs get their own sentence and skip the rest, while
// every other reason is worded by the switch and ends with the name the log was kept as.
QString DziennikiObceTekst(const QString& plik, const QList<jet::SetAsideLog>& zachowane)
{
    QString tekst;
    for (const jet::SetAsideLog& d : zachowane) {
        // The replaced file is named by its own full path, not by dziennikObokBazy.
        if (d.why == jet::LogAside::Replaced) {
            const QString nazwa = QDir::toNativeSeparators(d.file);
            tekst += QStringLiteral(" Obok zastąpionego pliku ") + nazwa +
                     QStringLiteral(" leżał dziennik zmian (") + nazwa + dziennikRodzaj(d.keptAs) +
                     QStringLiteral("). Nie został usunięty: odłożono go bez zmian jako: ") +
                     QDir::toNativeSeparators(d.keptAs) + QLatin1Char('.');
            continue;
        }
        // The log's kind is read from the name it was kept as. It decides whether the question
        // asks to roll back or to accept changes.
        const bool dziennikWycofania = dziennikRodzaj(d.keptAs) == QLatin1String("-journal");
        const QString pytanie = dziennikWycofania
                                    ? QStringLiteral("czy cofnąć według niego przerwaną zmianę bazy")
                                    : QStringLiteral("czy przyjąć zmiany z niego");
        // What the file read alone is: whole, or (neither reading whole) damaged, the repair offered.
        const QString bezNiego = d.damaged
                                     ? QStringLiteral("żaden z odczytów bazy (bez niego i z nim) nie jest "
                                                      "cały, więc baza została odczytana bez niego i wymaga "
                                                      "naprawy")
                                     : QStringLiteral("baza odczytana bez niego jest cała, więc została "
                                                      "odczytana bez niego");
        tekst += dziennikNazwa(dziennikObokBazy(plik, d.file), d.keptAs);
        switch (d.why) {
        // This log belonged to earlier contents, so nothing was asked and its changes were not
        // taken.
        case jet::LogAside::Earlier:
            tekst +=
                QStringLiteral(" zapisany przez program dla wcześniejszej zawartości tej bazy (baza została "
                               "od tego czasu zastąpiona lub zmieniona). Zmiany z niego nie zostały "
                               "przyjęte.");
            break;
        // Damage is tested first. A rollback journal declined over a whole file warns that part of
        // the interrupted change may remain.
        case jet::LogAside::Declined:
            tekst += QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Na pytanie, ") + pytanie +
                     QStringLiteral(", wybrano odpowiedź Nie");
            if (d.damaged)
                tekst += QStringLiteral(", choć baza odczytana bez niego nie jest cała (wymaga naprawy).");
            else if (dziennikWycofania)
                tekst += QStringLiteral(". Baza odczytana bez niego może zawierać część przerwanej zmiany.");
            else
                tekst += QLatin1Char('.');
            break;
        // Nobody could answer, so the sentence says what the reading without the log turned out to
        // be.
        case jet::LogAside::Unasked:
            tekst += QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Nie było kogo zapytać, ") +
                     pytanie + QStringLiteral("; ") + bezNiego + QLatin1Char('.');
            break;
        // The reading with the log stopped early, so the reading without it stands.
        case jet::LogAside::Stopped:
            tekst +=
                QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Odczyt bazy razem z nim przerwano "
                               "przed końcem; ") +
                bezNiego + QLatin1Char('.');
            break;
        case jet::LogAside::Unreadable:
        case jet::LogAside::Replaced:
            tekst += QStringLiteral(", o którym nie wiadomo, skąd pochodzi. Bazy nie da się odczytać razem z "
                                    "nim, więc zmiany z niego nie zostały przyjęte.");
            break;
        }
        // Every log except a replaced one ends with the name it was kept under.
        tekst += QStringLiteral(" Został odłożony bez zmian jako: ") + QDir::toNativeSeparators(d.keptAs) +
                 QLatin1Char('.');
    }
    return tekst;
}

// Turns the kept names into set-aside records through the engine and words them like the overload
// above.
QString DziennikiObceTekst(const QString& plik, const QStringList& zachowane)
{
    return DziennikiObceTekst(plik, jet::DBEngine::SetAsideLogsNamed(zachowane));
}

// One passage per applied log: how it was applied, why that was the default when nobody answered,
// and any damage in the result.
QString DziennikiPrzyjeteTekst(const QString& plik, const QStringList& przyjete)
{
    QString tekst;
    for (const jet::AppliedLog& d : jet::DBEngine::AppliedLogsNamed(przyjete)) {
        // The base file is the log path without its suffix. For example, "D:/x/baza.db-wal" minus
        // four characters gives "D:/x/baza.db".
        const QString baza = d.log.left(d.log.size() - dziennikRodzaj(d.log).size());
        const bool dziennikWycofania = dziennikRodzaj(d.log) == QLatin1String("-journal");
        const QString skutek = dziennikWycofania
                                   ? QStringLiteral("przerwana zmiana bazy została według niego "
                                                    "cofnięta")
                                   : QStringLiteral("zmiany z niego zostały przyjęte");
        tekst += dziennikNazwa(dziennikObokBazy(plik, baza), d.log) +
                 QStringLiteral(", o którym nie wiadomo, skąd pochodzi. ");
        // Why the reading with it is the default: the file alone is not whole, or (a hot journal, rolled
        // back whatever the file alone shows) the file alone may hold part of the interrupted change.
        const QString domyslny = d.aloneWhole ? QStringLiteral("baza odczytana bez niego może zawierać część "
                                                               "przerwanej zmiany, a razem z nim jest cała")
                                              : QStringLiteral("baza odczytana bez niego nie jest cała, a "
                                                               "razem z nim jest");
        // Answered quotes the Yes choice. Unasked and Stopped explain the default with domyslny.
        switch (d.why) {
        case jet::LogApplied::Answered:
            tekst +=
                (dziennikWycofania ? QStringLiteral("Na pytanie, czy cofnąć według niego przerwaną zmianę "
                                                    "bazy, wybrano odpowiedź Tak, więc ")
                                   : QStringLiteral("Na pytanie, czy przyjąć zmiany z niego, wybrano "
                                                    "odpowiedź Tak, więc ")) +
                skutek + QLatin1Char('.');
            break;
        case jet::LogApplied::Unasked:
            tekst += QStringLiteral("Nie było kogo zapytać; ") + domyslny + QStringLiteral(", więc ") +
                     skutek + QLatin1Char('.');
            break;
        case jet::LogApplied::Stopped:
            tekst += QStringLiteral("Odczyt bazy razem z nim przerwano po sprawdzeniu obu odczytów; ") +
                     domyslny + QStringLiteral(", więc ") + skutek + QLatin1Char('.');
            break;
        }
        // Added after the reason in every case, when the file read with the log is still damaged.
        if (d.damaged)
            tekst += QStringLiteral(" Baza odczytana razem z nim nie jest cała (wymaga naprawy).");
    }
    return tekst;
}

// Builds the question put to the user about one log of unknown origin. It covers the log's kind,
// whether each reading is whole, what changes per table, and what Yes and No lead to, with the
// default explained.
QString DziennikPytanieTekst(const jet::LogChanges& zmiany)
{
    // kNotCounted is tested before the negative check, so it never reads as a missing table.
    const auto wiersze = [](qint64 n) {
        if (n == jet::LogTableRows::kNotCounted)
            return QStringLiteral("nie policzono");
        return n < 0 ? QStringLiteral("brak tabeli lub nie daje się jej odczytać w całości")
                     : QString::number(n);
    };
    const auto caly = [](bool tak) {
        return tak ? QStringLiteral("jest cała (sprawdzenie nie znalazło błędów)")
                   : QStringLiteral("NIE jest cała (sprawdzenie znalazło uszkodzenia)");
    };
    QString tekst =
        QStringLiteral("Obok bazy ") + QDir::toNativeSeparators(zmiany.file) +
        QStringLiteral(" leży dziennik zmian (") + QDir::toNativeSeparators(zmiany.log) +
        QStringLiteral("), o którym nie wiadomo, skąd pochodzi: program nie ma zapisu, że zapisał go "
                       "dla tej bazy. Dziennik zapisano ") +
        zmiany.written.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QLatin1Char('.');
    tekst += zmiany.journal
                 ? QStringLiteral(" To dziennik wycofania: przechowuje poprzednią treść stron bazy, "
                                  "które przerwana zmiana zaczęła zapisywać; odczyt razem z nim "
                                  "cofa tę zmianę.")
                 : QStringLiteral(" To dziennik zapisu z wyprzedzeniem: przechowuje zmiany, których "
                                  "nie przeniesiono do bazy; odczyt razem z nim je przyjmuje.");
    tekst += QStringLiteral("\n\nBaza odczytana bez dziennika ") + caly(zmiany.aloneWhole) +
             QStringLiteral(".\nBaza odczytana razem z dziennikiem ") + caly(zmiany.withWhole) +
             QLatin1Char('.');
    if (zmiany.touchedOnly)
        tekst +=
            QStringLiteral("\nSprawdzono strony, które dziennik zmienia, drogi do nich od korzeni drzew bazy "
                           "i wpisy indeksów zmienionych wierszy; pozostałe strony są w obu odczytach "
                           "takie same.");
    // Added only when the file alone is damaged and the reading with the log is whole.
    if (!zmiany.aloneWhole && zmiany.withWhole)
        tekst += zmiany.journal ? QStringLiteral("\nDziennik cofa przerwaną zmianę, która zostawiła bazę "
                                                 "uszkodzoną.")
                                : QStringLiteral("\nDziennik kończy przerwaną zmianę, która zostawiła bazę "
                                                 "uszkodzoną.");
    if (zmiany.changed.isEmpty()) {
        tekst += QStringLiteral("\n\nZ dziennikiem żaden wiersz żadnej tabeli się nie zmienia.");
    } else {
        tekst +=
            QStringLiteral("\n\nCo zmienia odczyt razem z dziennikiem (wiersze dodane, usunięte, zmienione; "
                           "liczba wierszy bez dziennika i z nim):");
        // A table whose counts were both not counted gets one phrase. Otherwise each count goes
        // through wiersze, so without 10 and with 12 gives "10 → 12".
        for (const jet::LogTableRows& t : zmiany.changed)
            tekst += QStringLiteral("\n") + SchemaTabelaTytul(t.table) +
                     QStringLiteral(": dodane %1, usunięte %2, zmienione %3; ")
                         .arg(t.added)
                         .arg(t.removed)
                         .arg(t.changed) +
                     (t.without == jet::LogTableRows::kNotCounted && t.with == jet::LogTableRows::kNotCounted
                          ? QStringLiteral("liczby wierszy nie policzono (odczytano tylko tę część tabeli, "
                                           "którą zmienia dziennik)")
                          : wiersze(t.without) + QStringLiteral(" → ") + wiersze(t.with));
        // Unchanged tables are counted, not listed.
        if (zmiany.same > 0)
            tekst += QStringLiteral("\nPozostałe tabele (%1) się nie zmieniają.").arg(zmiany.same);
    }
    // Used only in the general default sentence below.
    const bool tak = zmiany.byDefault == jet::LogReading::WithLog;
    tekst += zmiany.journal ? QStringLiteral("\n\nCofnąć według tego dziennika przerwaną zmianę bazy?")
                            : QStringLiteral("\n\nPrzyjąć zmiany z tego dziennika?");
    // Each answer mentions a repair offer only when its own reading is not whole.
    tekst +=
        QStringLiteral(" Tak: baza zostanie odczytana razem z dziennikiem") +
        (zmiany.withWhole ? QStringLiteral(".")
                          : QStringLiteral(", a ponieważ ten odczyt nie jest cały, program zaproponuje jej "
                                           "naprawę.")) +
        QStringLiteral(" Nie: dziennik zostanie odłożony bez zmian, a baza odczytana bez niego") +
        (zmiany.aloneWhole ? QStringLiteral(".")
                           : QStringLiteral(", a ponieważ ten odczyt nie jest cały, program zaproponuje jej "
                                            "naprawę."));
    // With neither reading whole the text says No, without consulting byDefault. A journal over
    // two whole readings says Yes. In every other case the default comes from byDefault, and with
    // both readings whole (here only a write-ahead log) advice to choose No is added.
    if (!zmiany.aloneWhole && !zmiany.withWhole)
        tekst += QStringLiteral(" Żaden z odczytów nie jest cały, więc domyślna odpowiedź to Nie.");
    else if (zmiany.journal && zmiany.aloneWhole && zmiany.withWhole)
        tekst += QStringLiteral(" Oba odczyty są całe, a baza odczytana bez dziennika może zawierać część "
                                "przerwanej zmiany, więc domyślna odpowiedź (Tak) cofa tę zmianę.");
    else
        tekst +=
            QStringLiteral(" Domyślna odpowiedź (") + (tak ? QStringLiteral("Tak") : QStringLiteral("Nie")) +
            QStringLiteral(") to odczyt, który jest cały") +
            (zmiany.aloneWhole && zmiany.withWhole ? QStringLiteral(" bez dziennika; jeśli nie wiadomo, skąd "
                                                                    "dziennik pochodzi, wybierz Nie.")
                                                   : QStringLiteral("."));
    return tekst;
}

// The local fixes the order: applied logs are taken before the set-aside ones. The operands of +
// would leave that order to the compiler.
QString DziennikiTekst(const QString& plik)
{
    const QStringList przyjete = jet::DBEngine::TakeAppliedLogs();
    return DziennikiPrzyjeteTekst(plik, przyjete) +
           DziennikiObceTekst(plik, jet::DBEngine::TakeSetAsideLogs());
}

// Whether an engine error number means a damaged file, as jet::DamageError judges it.
bool StruktonBladUszkodzenia(long numer)
{
    return jet::DamageError(numer);
}

// Only a regular file is examined further. A damage error from the caller's opening attempt is
// settled from the pages first, and otherwise the engine's inspection lists the tables.
BazaRodzaj StruktonBazaRodzaj(const QString& sciezka, long blad)
{
    if (!QFileInfo(sciezka).isFile())
        return BazaRodzaj::NieBaza;
    // Filled by the page reader in the first test, and refilled below.
    QStringList tabele;
    // A file that failed to open as damaged is judged by its pages first: SQLite reads a damaged
    // catalogue row by row through every pointer, which on a hostile file takes long.
    if (StruktonBladUszkodzenia(blad) && jet::detail::salvageTableNames(sciezka, tabele) &&
        naszeTabele(tabele))
        return BazaRodzaj::NaszaUszkodzona;
    // The page reader may have filled part of the list before the first test failed, so it starts
    // empty again.
    tabele.clear();
    // Stays true unless inspection fails with a damage error.
    bool czytelna = true;
    try {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.InspectDatabase(sciezka);
        for (const jet::TableDef& t : db.TableDefs())
            tabele << t.Name;
        // Closed inside the try, so when inspection throws, neither is closed here.
        db.Close();
        ws.Close();
    } catch (const DzError& e) {
        // What SQLite cannot tell is read from the file's pages: a password asked for, a file in use or
        // with another program's journal is whole; one SQLite finds damaged is not.
        czytelna = !StruktonBladUszkodzenia(e.number());
        // If even the pages yield no table names, the file is not a database at all.
        if (!jet::detail::salvageTableNames(sciezka, tabele))
            return BazaRodzaj::NieBaza;
    }
    // A readable database without the program's mark belongs to something else.
    if (!naszeTabele(tabele))
        return BazaRodzaj::Obca;
    // Nasza only when inspection succeeded and the caller's error was not damage. For example, a
    // damage error whose page check failed but whose inspection succeeded still gives
    // NaszaUszkodzona.
    return czytelna && !StruktonBladUszkodzenia(blad) ? BazaRodzaj::Nasza : BazaRodzaj::NaszaUszkodzona;
}

// The success message is followed by the copy and log details from kopiaZdanie.
QString NaprawaSukcesTekst(const QString& plik, const jet::RepairResult& wynik)
{
    return QStringLiteral("Operacja naprawy bazy: ") + plik + QStringLiteral(" zakończyła się sukcesem.") +
           kopiaZdanie(plik, wynik);
}

// Empty when dbprg has no row for this program's code. Only the first row found is read.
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

// The type cast relies on SchemaTyp carrying the DAO numbers, for example Text is 10. A size is
// set only for text fields, and other types get 0.
jet::FieldDef SchemaPoleDef(const SchemaPole& p)
{
    jet::FieldDef f;
    f.Name = p.Nazwa;
    f.Type = static_cast<jet::DataTypeEnum>(p.Typ);
    f.Size = p.Typ == SchemaTyp::Text ? p.Rozmiar : 0;
    f.AutoIncrement = p.Autonumer;
    f.Required = p.Wymagane;
    f.AllowZeroLength = p.PustyTekst;
    f.ValidationText = p.Opis;
    // Yes/No fields hold no Null: a new row starts with No.
    if (p.Typ == SchemaTyp::Bool)
        f.DefaultValue = QStringLiteral("False");
    return f;
}

namespace {

// The primary key is always named PrimaryKey and is primary and unique.
jet::IndexDef KluczDef(const SchemaTabela& t)
{
    jet::IndexDef i;
    i.Name = QStringLiteral("PrimaryKey");
    i.Fields = t.Klucz;
    i.Primary = true;
    i.Unique = true;
    return i;
}

} // namespace

// Further indexes are made neither primary nor unique.
jet::IndexDef SchemaIndeksDef(const SchemaIndeks& s)
{
    jet::IndexDef i;
    i.Name = s.Nazwa;
    i.Fields = s.Pola;
    return i;
}

jet::TableDef SchemaTabelaDef(const SchemaTabela& t, SchemaWersja wersja)
{
    jet::TableDef def;
    def.Name = t.Nazwa;
    for (const SchemaPole& p : t.Pola) {
        if (p.Wersja <= wersja)
            def.Fields.append(SchemaPoleDef(p));
    }
    if (!t.Klucz.isEmpty())
        def.Indexes.append(KluczDef(t));
    for (const SchemaIndeks& i : t.Indeksy) {
        if (i.Wersja <= wersja)
            def.Indexes.append(SchemaIndeksDef(i));
    }
    return def;
}

// Tables newer than wersja are skipped, so at 2.0 there is no dblnk.
QList<jet::TableDef> SchemaTabeleDef(SchemaWersja wersja)
{
    QList<jet::TableDef> out;
    for (const SchemaTabela& t : SchemaTabele()) {
        if (t.Wersja <= wersja)
            out.append(SchemaTabelaDef(t, wersja));
    }
    return out;
}

// The Polish title shown for a table in messages.
QString SchemaTabelaTytul(const QString& nazwa)
{
    static const QHash<QString, QString> tytuly{
        {QStringLiteral("kvkar"), QStringLiteral("Przedmioty")},
        {QStringLiteral("swpra"), QStringLiteral("Pracownicy")},
        {QStringLiteral("swgpc"), QStringLiteral("Grupy pracowników")},
        {QStringLiteral("swkom"), QStringLiteral("Działy firmy (komórki organizacyjne)")},
        {QStringLiteral("swgkv"), QStringLiteral("Grupy przedmiotów")},
        {QStringLiteral("swskv"), QStringLiteral("Stany przedmiotów")},
        {QStringLiteral("swjed"), QStringLiteral("Jednostki miary")},
        {QStringLiteral("swrkv"), QStringLiteral("Rejestry kvolancji")},
        {QStringLiteral("swkon"), QStringLiteral("Kontrahenci")},
        {QStringLiteral("swgko"), QStringLiteral("Grupy kontrahentów")},
        {QStringLiteral("swfpl"), QStringLiteral("Formy płatności")},
        {QStringLiteral("swpko"), QStringLiteral("Adresy e-mail kontrahentów")},
        {QStringLiteral("swusk"), QStringLiteral("Urzędy skarbowe")},
        {QStringLiteral("dboso"), QStringLiteral("Użytkownicy")},
        {QStringLiteral("dbupr"), QStringLiteral("Uprawnienia użytkowników")},
        {QStringLiteral("dbfir"), QStringLiteral("Dane firmy")},
        {QStringLiteral("dbpar"), QStringLiteral("Parametry bazy")},
        {QStringLiteral("dbprg"), QStringLiteral("Programy pakietu")},
        {QStringLiteral("dblnk"), QStringLiteral("Załączone pliki")},
        {QStringLiteral("dzsys_props"), QStringLiteral("Właściwości bazy (hasło)")},
    };
    // The lookup ignores letter case. "KVKAR" gives "Przedmioty", and an unknown name such as
    // "abc" comes back unchanged.
    return tytuly.value(nazwa.toLower(), nazwa);
}

// The registry key under the suite's key and the value name where the structure upgrade keeps its
// status.
QString StruktonStatusKlucz()
{
    return SuiteKey + QStringLiteral("\\Strukton bazy");
}

QString StruktonStatusWartosc()
{
    return QStringLiteral("Aktualizacja status");
}

// Describes what a repair could not recover: rows lost per table, database elements not rebuilt,
// and names or types that were read differently. It ends with the copy and log details.
QString NaprawaStratyTekst(const QString& plik, const jet::RepairResult& wynik)
{
    QStringList tabele;
    for (const jet::RepairLoss& s : wynik.losses) {
        QString ile;
        // For example, lost() 3 with most 7 gives "od 3 do 7". lost() 0 with most 5 gives "nie
        // więcej niż 5", and lost() 4 with most 0 gives "co najmniej 4". Equal values, or an exact
        // count, give the number itself.
        if (s.lost() < 0)
            ile = QStringLiteral("wszystkie wiersze");
        else if (s.exact || s.most == s.lost())
            ile = QString::number(s.lost());
        else if (s.most > 0 && s.lost() > 0)
            ile = QStringLiteral("od %1 do %2").arg(s.lost()).arg(s.most);
        else if (s.most > 0)
            ile = QStringLiteral("nie więcej niż %1").arg(s.most);
        else if (s.lost() > 0)
            ile = QStringLiteral("co najmniej ") + QString::number(s.lost());
        else
            ile = QStringLiteral("liczba nieznana");
        // The reason and the warning about old rows are appended after the count.
        if (!s.why.isEmpty())
            ile += QStringLiteral(" (") + s.why + QLatin1Char(')');
        if (s.mayBeOld)
            ile += QStringLiteral(", a wśród odzyskanych mogą być wiersze usunięte przed uszkodzeniem "
                                  "(przejrzyj odzyskane wiersze tej tabeli i usuń niepotrzebne)");
        tabele << SchemaTabelaTytul(s.table) + QStringLiteral(": ") + ile;
    }
    QStringList elementy;
    // Any kind other than index or view is worded as a trigger. A view names no table.
    for (const jet::RepairOmission& o : wynik.omitted) {
        const QString rodzaj = o.kind == QLatin1String("index")  ? QStringLiteral("indeks")
                               : o.kind == QLatin1String("view") ? QStringLiteral("widok")
                                                                 : QStringLiteral("wyzwalacz");
        elementy << rodzaj + QStringLiteral(" „") + o.name + QStringLiteral("”") +
                        (o.kind == QLatin1String("view")
                             ? QString()
                             : QStringLiteral(" tabeli ") + SchemaTabelaTytul(o.table));
    }
    QStringList poprawki;
    // Each correction says what was read as what. An unknown kind is treated as a name.
    for (const jet::RepairCorrection& k : wynik.corrected) {
        const QString bylo = QStringLiteral("„") + k.was + QStringLiteral("”");
        QString co;
        if (k.kind == QLatin1String("encoding"))
            co = QStringLiteral("kodowanie tekstu ") + bylo;
        else if (k.kind == QLatin1String("type"))
            co = QStringLiteral("typ ") + bylo + QStringLiteral(" obiektu „") + k.table + QStringLiteral("”");
        else if (k.kind == QLatin1String("column"))
            co = QStringLiteral("kolumnę ") + bylo + QStringLiteral(" tabeli ") + SchemaTabelaTytul(k.table);
        else
            co = QStringLiteral("nazwę ") + bylo;
        co += QStringLiteral(" odczytano jako „") + k.now + QStringLiteral("”");
        // A corrected name that is one of the titled tables also gets its title.
        if (k.kind == QLatin1String("name") && SchemaTabelaTytul(k.now) != k.now)
            co += QStringLiteral(" (") + SchemaTabelaTytul(k.now) + QLatin1Char(')');
        poprawki << co;
    }
    // With no lost rows the message says every row was recovered, even when elements or
    // corrections follow.
    QString tekst = QStringLiteral("Naprawa bazy: ") + plik;
    if (!tabele.isEmpty())
        tekst += QStringLiteral(" nie odzyskała wszystkich danych. Wiersze, których nie udało się odzyskać "
                                "(tabela: liczba wierszy): ") +
                 tabele.join(QStringLiteral("; ")) + QLatin1Char('.');
    else
        tekst += QStringLiteral(" odzyskała wszystkie wiersze.");
    if (!elementy.isEmpty())
        tekst += QStringLiteral(" Nie odtworzono elementów bazy, których opis był uszkodzony: ") +
                 elementy.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!poprawki.isEmpty())
        tekst += QStringLiteral(" Zapisy pliku niezgodne z jego zawartością poprawiono: ") +
                 poprawki.join(QStringLiteral("; ")) + QLatin1Char('.');
    // The copy and log details always come last.
    return tekst + kopiaZdanie(plik, wynik);
}
