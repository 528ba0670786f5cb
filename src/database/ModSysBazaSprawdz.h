#pragma once

#include <QString>

#include <functional>

// Testing a database file before it joins the databases of this run, and upgrading an older structure
// with the suite's creator tool.

// Tests a database file in a workspace of its own: opens it, asking for its password as often as needed;
// checks that it holds the suite's tables and this program's structure; offers to upgrade a structure
// older than the program's; logs a user in. True when the file may be used; then haslo holds the password
// it opened with ("" none), tylkoOdczyt whether it is to be opened read-only (dbpar "BaseReadOnly" = "1")
// and uzytkownik the user who logged in.
// Nothing of the running program changes here: the working connection, its password and the current
// user stay as they are; the caller that switches to the database applies the results.
// zamknijOkna: after a login through the dialogs every window but the main window closes.
// komunikatStruktura: tell the user when the file lacks this program's structure.
// wymusStrukture: refuse a file without this program's structure or with an older one.
bool BaseCheck(const QString& sciezka, QString& haslo, bool& tylkoOdczyt, QString& uzytkownik,
               bool zamknijOkna, bool komunikatStruktura, bool wymusStrukture);

// A damaged file of this program that fails the test (a damaged page of any of its tables included) is
// offered a repair at once ("Tak" repairs it and the test starts again) and is remembered as the damaged
// file that failed to open.

// That file ("" none): Baza > Napraw acts on it, with or without a database open, until it is repaired or
// passes a test.
QString BazaUszkodzona();
// The reason to check it goes into the file with wPliku; without, into the settings store only, so that
// the repair offered at once keeps the file as found (BazaStronyPowodUstaw).
void BazaUszkodzonaUstaw(const QString& sciezka, bool wPliku = true);
// Called after it changed (the main window sets the state of Napraw again). Gives the previous one.
std::function<void()> BazaUszkodzonaSetHook(std::function<void()> hook);

// Upgrades the structure of a closed database with the creator tool: starts it with the argument
// "A|" + path (the password, when there is one, goes to its standard input), waits until it ends with
// the busy pointer and a status text, and reads the status value it leaves. The user may stop the tool
// ("Przerwij", after a question): the file stays as it was and the result is False. True when the tool
// ended normally with code 0 and reported "Ok". plik: the file name shown in the messages.
bool BaseStructUpdate(const QString& sciezka, const QString& plik, const QString& haslo = QString());

// The creator tool's file name on this platform and where the program finds it: FolderPakiet, else the
// program's own folder; "" when it is in neither.
QString StruktonPlikNazwa();
QString StruktonZnajdz();
// A program of the suite by its file name: FolderPakiet, else the program's own folder; "" when in neither.
QString NarzedzieZnajdz(const QString& nazwa);
// The message about a suite program that is not found: brak followed by gdzie and FolderPakiet, or, when
// FolderPakiet is empty, by the sentence that the folder is not set and where it is set.
QString NarzedzieBrakTekst(const QString& brak, const QString& gdzie);
