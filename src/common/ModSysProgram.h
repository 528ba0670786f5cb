#pragma once

#include <QUrl>

#include <QString>

// Services that act on the program as a whole.

// Counter of the main window's refresh timer; zeroed when the timer is switched on.
extern int TimerLicznik;

// At start: finds out whether another copy of the program runs for this user. Every copy that finds none
// becomes the running copy (the desktop's single-instance lock), bringing its main window to the front
// maximised when a later copy asks. When "Instancje" (program key, default "1") is not "1" and a running copy
// answers, asks "Aplikacja o nazwie ... została już uruchomiona. Uruchomić drugą kopię aplikacji?"; on No the
// running copy is asked to come to the front and the result is True (the start-up ends). Any failure gives
// False.
bool SingleInstance();

// What the user is told when a file cannot be opened with the desktop's program for its kind.
struct PlikTeksty
{
    QString brak;      // the file is not there
    QString brakTytul; // its caption; "" for the program's title
    QString wskazowka; // ends the message that no program opens files of this kind
};

// The message that no program on this computer opens the kind of file at sciezka (a web browser for a web
// page), naming the file.
QString PlikBezProgramuTekst(const QString& sciezka);

// True when the file at sciezka exists and the desktop has a program for its kind; otherwise tells which of
// the two failed and gives False.
bool PlikSprawdz(const QString& sciezka, const PlikTeksty& teksty);

// Opens the file at sciezka with the desktop's program for its kind and does not wait for it. When nothing
// opens it, or the program fails later, the user is told what failed, naming the file.
void PlikUruchom(const QString& sciezka, const PlikTeksty& teksty);

// Before the help file or the manual is opened: True when folder/file exists and a program is associated
// with it (the desktop's default application for its type); otherwise explains the problem and gives False:
// a missing file "Sprawdź, czy plik: ... jest dostępny..." ("Błąd otwarcia pliku"), a file no program opens
// PlikBezProgramuTekst followed by hint. Opens nothing.
bool PlikOtworz(const QString& file, const QString& folder, const QString& hint);

// The teksty PlikOtworz tells with.
PlikTeksty PlikOtworzTeksty(const QString& file, const QString& folder, const QString& hint);

// Writes a question to the program's support by e-mail through the mail route of "Bez MAPI". A mail that
// no mail program takes is reported by MailBladPokaz.
void PytanieEmail();

// Reports the mail error being handled (call inside a catch block): no mail program on the desktop in a
// message box that says so, any other error through ErrorShow under procName.
void MailBladPokaz(const QString& procName);

// Opens a web address in the desktop's browser; when no browser takes it, a message names the address
// and the missing browser.
void StronaOtworz(const QUrl& adres);

// Switches the main window's refresh timer: above 0 on with one tick a minute (TimerLicznik zeroed),
// otherwise off.
void TimerSet(int minutes);

// Every loaded list window ("kar...", "daj...") applies the current font-size settings (GridRefresh); a
// window that lacks it or fails is skipped. Then pending events run.
void GridRefreshAll();

// "640x480", "800x600" or "1024x768": the main window in the normal state with that outer size in pixels;
// anything else maximises it.
void WindowSize(const QString& size);
