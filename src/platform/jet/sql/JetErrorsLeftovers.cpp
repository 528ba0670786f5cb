// The texts of 3994 for files another login left beside a register (his log, its shared memory, his lock
// file): they name him and why this user cannot take them over.
#include "JetErrors.h"

namespace jet {

QString LeftoverDescription(LeftoverCause cause, const QString& file, const QString& leftover,
                            const QString& login)
{
    if (cause == LeftoverCause::Session)
        return QStringLiteral(
                   "Obok pliku bazy danych '%1' leży plik blokady '%2' użytkownika %3, który ma teraz tę "
                   "bazę "
                   "otwartą. Nie masz prawa zapisu w tym pliku, a program zapisuje w nim, które dzienniki "
                   "należą do bazy, aby po awarii nie utracić Twojej pracy. Bazę można otworzyć tylko do "
                   "odczytu; nic nie zostanie w niej zmienione. Aby z nią pracować, poczekaj, aż użytkownik "
                   "%3 zamknie bazę, i otwórz ją ponownie.")
            .arg(file, leftover, login);
    return QStringLiteral(
               "Obok pliku bazy danych '%1' leży plik '%2' pozostawiony przez użytkownika %3, który nie ma "
               "już tej bazy otwartej. Nie masz prawa zapisu w tym pliku, a w tym folderze pliki może "
               "usuwać i zastępować tylko ich właściciel, więc program nie może go przejąć. Bazę można "
               "otworzyć tylko do odczytu, tak jak jest zapisana w samym pliku bazy (bez tego, co zawiera "
               "plik '%2'); nic nie zostanie w niej zmienione. Aby z nią pracować, poproś użytkownika %3, "
               "by otworzył i zamknął bazę, albo administratora, by otworzył ją w programie (program "
               "przejmie wtedy ten "
               "plik).")
        .arg(file, leftover, login);
}

} // namespace jet
