/*
 * Steps the register wizard through its pages by page key. Dalej and Wstecz read the current key
 * and call pokaz with the next key and title; pokaz also sets the panel and shows Wstecz on every
 * page but Start. The two summary pages change the Dalej caption, and Wstecz restores it. Zakoncz
 * turns a summary into the final page and sets m_koniec, after which Dalej and Wstecz do nothing;
 * nothing in this file clears it.
 */
#include "KreatorPlansze.h"

namespace {

// Appended to every title built by tytul; the summary and final titles are written whole without
// it.
const QString Dalej = QStringLiteral(" Kliknij Dalej> aby przejść do następnej planszy.");

QString tytul(const char* tekst)
{
    return QString::fromUtf8(tekst) + Dalej;
}

} // namespace

// The wizard opens on Start, with Wstecz hidden by its default and Dalej visible.
KreatorPlansze::KreatorPlansze()
    : m_plansza(QStringLiteral("Start")), m_tytul(TytulStart()), m_panel(QStringLiteral("pboxStart")),
      m_dalej(QStringLiteral("Dalej >")), m_anuluj(QStringLiteral("Anuluj"))
{
}

QString KreatorPlansze::TytulStart()
{
    return tytul(
        "Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego rejestru lub "
        "usunąć rejestr.");
}

void KreatorPlansze::pokaz(const QString& plansza, const QString& tytulPlanszy, const QString& panel)
{
    m_plansza = plansza;
    m_tytul = tytulPlanszy;
    // An empty panel names the page's own: "Dokumenty" shows "pboxDokumenty", while the two
    // summaries pass the shared "pboxSprawdz".
    m_panel = panel.isEmpty() ? QStringLiteral("pbox") + plansza : panel;
    m_wstecz = plansza != u"Start";
}

void KreatorPlansze::Dalej(Opcja opcja)
{
    if (m_koniec)
        return;
    // The key is copied before pokaz replaces m_plansza, so each call makes exactly one step. Keys
    // without a branch (Modyfikuj and both summaries) leave every field as it is.
    const QString p = m_plansza;
    if (p == u"Start") {
        // Only Start reads the option; any option other than Nowy and Modyfikuj leads to Usun.
        if (opcja == Opcja::Nowy)
            pokaz(QStringLiteral("Nowy"), tytul("Wprowadź nazwę nowego rejestru przedmiotów."));
        else if (opcja == Opcja::Modyfikuj)
            pokaz(QStringLiteral("Modyfikuj"), tytul("Wybierz rejestr, którego parametry chcesz zmienić."));
        else
            pokaz(QStringLiteral("Usun"), tytul("Wybierz rejestr, który zostanie usunięty."));
    } else if (p == u"Nowy") {
        pokaz(QStringLiteral("Dokumenty"), tytul("Ustaw rodzaj rejestru oraz składniki nazwy przedmiotu."));
    } else if (p == u"Usun") {
        // The summary of a deletion labels Dalej "Usuń"; going back to Usun restores the caption.
        m_dalej = QStringLiteral("Usuń");
        pokaz(QStringLiteral("SprawdzUsun"),
              QStringLiteral(
                  "Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr przedmiotów."),
              QStringLiteral("pboxSprawdz"));
    } else if (p == u"Dokumenty") {
        pokaz(QStringLiteral("NumCiaglosc"),
              tytul("Określ sposób tworzenia numeru kvolancyjnego w rejestrze."));
    } else if (p == u"NumCiaglosc") {
        pokaz(QStringLiteral("NumSklad"), tytul("Określ budowę numeru kvolancyjnego."));
    } else if (p == u"NumSklad") {
        pokaz(QStringLiteral("VAT"), tytul("Ustaw parametry początkowe okna edycji danych przedmiotu."));
    } else if (p == u"VAT") {
        // The summary of a creation labels Dalej "Utwórz"; going back to VAT restores the caption.
        m_dalej = QStringLiteral("Utwórz");
        pokaz(QStringLiteral("Sprawdz"),
              QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr "
                             "przedmiotów."),
              QStringLiteral("pboxSprawdz"));
    }
}

void KreatorPlansze::Wstecz()
{
    if (m_koniec)
        return;
    const QString p = m_plansza;
    // Start matches no branch, so Wstecz there changes nothing.
    if (p == u"Nowy" || p == u"Modyfikuj" || p == u"Usun") {
        pokaz(QStringLiteral("Start"), TytulStart());
    } else if (p == u"Dokumenty") {
        pokaz(QStringLiteral("Nowy"), tytul("Wprowadź nazwę nowego rejestru przedmiotów."));
    } else if (p == u"NumCiaglosc") {
        pokaz(QStringLiteral("Dokumenty"), tytul("Wybierz rodzaj rejestru oraz składniki nazwy przedmiotu."));
    } else if (p == u"NumSklad") {
        pokaz(QStringLiteral("NumCiaglosc"),
              tytul("Określ sposób tworzenia numeru kvolancyjnego w rejestrze."));
    } else if (p == u"VAT") {
        pokaz(QStringLiteral("NumSklad"), tytul("Określ budowę numeru kvolancyjnego."));
    } else if (p == u"Sprawdz") {
        m_dalej = QStringLiteral("Dalej>");
        pokaz(QStringLiteral("VAT"), tytul("Ustaw parametry początkowe okna edycji przedmiotu."));
    } else if (p == u"SprawdzUsun") {
        m_dalej = QStringLiteral("Dalej>");
        pokaz(QStringLiteral("Usun"), tytul("Wybierz rejestr, który zostanie usunięty."));
    }
}

void KreatorPlansze::Zakoncz()
{
    // Only a summary page can finish; on any other page the call changes nothing. The page key is
    // kept, so Plansza tells which summary led here.
    if (m_plansza != u"Sprawdz" && m_plansza != u"SprawdzUsun")
        return;
    m_koniec = true;
    m_wstecz = false;
    m_dalejWidoczny = false;
    m_anuluj = QStringLiteral("Zamknij");
    m_tytul = QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora.");
    m_panel = QStringLiteral("pboxKoniec");
}
