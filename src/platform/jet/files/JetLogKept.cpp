// The refusal of a route by a log that stays beside the file (3994): what the log is, whose, the true
// cause it stays, how the file is read meanwhile and who can settle it.
#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetSideLogs.h"

#include <QDir>
#include <QFileInfo>

namespace jet::detail {

namespace {

// Turns what logOrigin reports for the log into the clause that follows the log's name and owner
// in the message, so the user learns whether the program wrote it for this database, for its
// earlier content, or has no record of it.
QString origin(const QString& path, const QString& logPath)
{
    // The suffix is whatever logPath holds past path's length: with path "/d/a.db" and logPath
    // "/d/a.db-journal" it is "-journal", so logPath is expected to begin with path.
    switch (logOrigin(path, logPath.mid(path.size()))) {
    case LogOrigin::Own:
        return QStringLiteral("jej własny dziennik, zapisany przez program dla tej bazy");
    case LogOrigin::Earlier:
        return QStringLiteral("zapisany przez program dla wcześniejszej zawartości tej bazy (baza została od "
                              "tego czasu zastąpiona lub zmieniona), więc nie należy go do niej stosować");
    case LogOrigin::Unknown:
        break;
    }
    // Unknown breaks out of the switch and shares this clause with any value the switch does not
    // return for.
    return QStringLiteral("o którym nie wiadomo, skąd pochodzi: program nie ma zapisu, że zapisał go dla tej "
                          "bazy");
}

} // namespace

// Always throws DzError with ErrForeignLogKept. The message is built in a fixed order: the log
// beside the file (worded for a replacement when replacing), its owner, its origin, a note on
// interrupted changes, the cause for why, a closing sentence, and the remedy. through marks a hot
// journal whose reading is used read-only.
void raiseLogKept(const QString& path, const QString& logPath, LogKept why, const QString& source,
                  bool replacing, bool through)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString log = QDir::toNativeSeparators(logPath);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // An empty owner name leaves out the owner clause.
    const QString owner = ownerName(logPath);
    // Taken from the suffix; used only for the note given when the reading was stopped.
    const bool journal = logPath.endsWith(QLatin1String("-journal"));
    QString text =
        replacing ? QStringLiteral("Plik bazy danych '%1' miałby zostać zastąpiony, a obok niego leży "
                                   "dziennik zmian '%2'")
                        .arg(file, log)
                  : QStringLiteral("Obok pliku bazy danych '%1' leży dziennik zmian '%2'").arg(file, log);
    if (!owner.isEmpty())
        text += QStringLiteral(" (jego właściciel: użytkownik %1)").arg(owner);
    text += QStringLiteral(", ") + origin(path, logPath) + QStringLiteral(". ");
    // through wins over the stopped-journal note, so at most one of the two notes is added.
    if (through)
        text += QStringLiteral("To dziennik wycofania przerwanej zmiany bazy: plik bazy zawiera tę zmianę "
                               "niedokończoną, a według dziennika trzeba ją cofnąć. ");
    else if (journal && why == LogKept::Stopped)
        text += QStringLiteral("Jeśli to dziennik wycofania przerwanej zmiany tej bazy, plik bazy może "
                               "zawierać jej część. ");
    // This phrase finishes the cause sentence of the Folder, DiskReadOnly, Sticky and
    // through-FileReadOnly cases; through is checked before replacing.
    const QString cannot = through ? QStringLiteral("program nie może cofnąć tej zmiany w pliku bazy")
                           : replacing
                               ? QStringLiteral("program nie może go odłożyć, a nie wolno go usunąć")
                               : QStringLiteral("program nie może go odłożyć ani usunąć po zastosowaniu");
    // Who can settle it: a word of what follows where he does.
    const QString then = through ? QStringLiteral(": przerwana zmiana zostanie wtedy cofnięta.")
                                 : QStringLiteral(": program rozstrzygnie wtedy, co zrobić z dziennikiem.");
    QString remedy;
    // Each case adds its cause sentence and sets remedy. Each remedy starts in lower case because
    // it finishes the closing sentence added after the switch.
    switch (why) {
    // Movable gets the same wording as Folder: missing write permission in the folder.
    case LogKept::Movable:
    case LogKept::Folder:
        text += QStringLiteral("Nie masz prawa zapisu w folderze '%1', więc %2.").arg(folder, cannot);
        remedy = QStringLiteral("poproś administratora o prawo zapisu w tym folderze albo o otwarcie bazy w "
                                "programie") +
                 then;
        break;
    // Without through, the remedy is complete in itself, offering a copy on a writable disk
    // instead of the then clause.
    case LogKept::DiskReadOnly:
        text += QStringLiteral("Folder '%1' leży na dysku tylko do odczytu, więc %2.").arg(folder, cannot);
        remedy = through
                     ? QStringLiteral("poproś administratora o udostępnienie dysku do zapisu i otwórz "
                                      "bazę ponownie: przerwana zmiana zostanie wtedy cofnięta.")
                     : QStringLiteral("poproś administratora o udostępnienie dysku do zapisu albo skopiuj "
                                      "bazę na dysk, na którym można zapisywać.");
        break;
    case LogKept::Sticky:
        text +=
            QStringLiteral("Dziennik należy do użytkownika %1, a w folderze '%2' (ma on atrybut sticky, jak "
                           "folder wspólny) pliki może przenosić i usuwać tylko ich właściciel, więc %3.")
                .arg(owner, folder, cannot);
        remedy = QStringLiteral("poproś użytkownika %1 (właściciela dziennika) lub administratora o otwarcie "
                                "bazy w programie")
                     .arg(owner) +
                 then;
        break;
    // Without through, the cause sentence is written out here and does not use cannot.
    case LogKept::FileReadOnly:
        text += through
                    ? QStringLiteral("Nie masz prawa zapisu w pliku bazy, więc %1; program nie zostawia "
                                     "też obok bazy niczego.")
                          .arg(cannot)
                    : QStringLiteral("Nie masz prawa zapisu w pliku bazy, więc nie możesz przyjąć zmian z "
                                     "dziennika ani go odłożyć; program nie zostawia obok bazy niczego.");
        remedy = through
                     ? QStringLiteral("poproś właściciela pliku bazy lub administratora o prawo zapisu w "
                                      "nim albo o otwarcie bazy w programie") +
                           then
                     : QStringLiteral("poproś właściciela pliku lub administratora o prawo zapisu w nim.");
        break;
    // Uses neither cannot nor then: judgeLog marks a stopped reading so that the next opening
    // reads the log again, so reopening is the remedy.
    case LogKept::Stopped:
        text += QStringLiteral(
            "Odczyt bazy razem z nim przerwano, zanim oba odczyty bazy (bez dziennika i z nim) "
            "zostały sprawdzone, więc nie wiadomo, który z nich jest cały. Dziennik pozostał na "
            "miejscu, a przy następnym otwarciu bazy program odczyta ją razem z nim ponownie.");
        remedy = QStringLiteral("otwórz ją ponownie i pozwól dokończyć odczyt.");
        break;
    }
    // The closing sentence explains how the file is treated: with replacing, that it was not
    // replaced; otherwise how it can be opened read-only, as it was before the interrupted change
    // when through, or as stored without the log.
    if (replacing)
        text += QStringLiteral(" Plik nie został zastąpiony. Aby to zrobić, ");
    else if (through)
        text += QStringLiteral(" Bazę można otworzyć tylko do odczytu, w postaci sprzed przerwanej zmiany "
                               "(odczytanej razem z dziennikiem, bez zapisywania czegokolwiek); nic nie "
                               "zostanie w niej zmienione. Aby z nią pracować, ");
    else
        text += QStringLiteral(" Bazę można otworzyć tylko do odczytu, tak jak jest zapisana w pliku, bez "
                               "tego dziennika; nic nie zostanie w niej zmienione. Aby z nią pracować, ");
    // source is passed on as the error's source.
    throw DzError(ErrForeignLogKept, text + remedy, source);
}

} // namespace jet::detail
