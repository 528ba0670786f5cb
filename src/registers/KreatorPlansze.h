#pragma once

#include <QString>

// The page sequence of the register wizard, without the window: the page shown, its title, the captions
// and visibility of the buttons and the panel that holds the page. The window runs the checks and the
// writes of a page and then asks for the step.
class KreatorPlansze
{
public:
    enum class Opcja {
        Nowy,
        Modyfikuj,
        Usun,
    };

    KreatorPlansze();

    // The page key: "Start", "Nowy", "Modyfikuj", "Usun", "Dokumenty", "NumCiaglosc", "NumSklad", "VAT",
    // "Sprawdz", "SprawdzUsun". The final page keeps the key of the summary it came from.
    QString Plansza() const { return m_plansza; }
    QString Tytul() const { return m_tytul; }
    QString Panel() const { return m_panel; } // the panel shown: "pbox" + page, "pboxSprawdz", "pboxKoniec"
    QString DalejTekst() const { return m_dalej; }
    QString AnulujTekst() const { return m_anuluj; }
    bool WsteczWidoczny() const { return m_wstecz; }
    bool DalejWidoczny() const { return m_dalejWidoczny; }
    bool Koniec() const { return m_koniec; }

    // Dalej after the page's checks passed. From "Start" the option chooses the page; "Modyfikuj" and
    // the two summaries lead nowhere by themselves (the hand-over, Zakoncz) and stay.
    void Dalej(Opcja opcja = Opcja::Nowy);
    void Wstecz();
    // The final page after a register was created or deleted.
    void Zakoncz();

    static QString TytulStart();

private:
    void pokaz(const QString& plansza, const QString& tytul, const QString& panel = QString());

    QString m_plansza;
    QString m_tytul;
    QString m_panel;
    QString m_dalej;
    QString m_anuluj;
    bool m_wstecz = false;
    bool m_dalejWidoczny = true;
    bool m_koniec = false;
};
