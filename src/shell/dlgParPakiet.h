#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class dlgParPakiet;
}

class VorClick;

// "Parametry programu": the program's settings in the program key (start, exit, mail route, automatic
// refresh, window size, font sizes, locked-field colour, start window, default user and the six shared
// folders). A save writes them, copies them into the running program and applies what can take effect at
// once: the help file, the refresh timer, the main window's size and the fonts of open list windows.
class dlgParPakiet : public QDialog
{
    Q_OBJECT
public:
    explicit dlgParPakiet(QWidget* parent = nullptr);
    ~dlgParPakiet() override;

    // Checks every folder first: a wrong one is reported (its tab shown, the focus in its box) and nothing
    // is written. Then writes and applies the settings; True when everything was saved.
    bool Zapisz();

    // Whether the folder exists; an empty text passes, so a folder setting may stay empty.
    static bool FolderSprawdz(const QString& folder);

private:
    void Ladowanie();
    void Zmiana();
    void AutoRefreshUstaw(bool on);
    void KolorPodglad();
    void FolderWybierz(VorClick* box, const QString& title);
    void OkClick();

    std::unique_ptr<Ui::dlgParPakiet> ui;
};

// Shows the program parameters dialog modally, owned by parent.
void ParPakietPokaz(QWidget* parent);
