#include "KolejnoscTab.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

namespace {

// An input whose inner widgets (line edit, viewport, scroll bars) are parts of it, not fields.
bool zlozona(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// Tab stops once in a group of exclusive radio buttons (arrows move within it): the group's stop is named by
// its first shown button.
QWidget* przystanek(QWidget* w)
{
    auto* r = qobject_cast<QRadioButton*>(w);
    if (!r)
        return w;
    QList<QAbstractButton*> grupa;
    if (const QButtonGroup* g = r->group()) {
        if (g->exclusive())
            grupa = g->buttons();
    } else if (r->autoExclusive() && r->parentWidget()) {
        for (QRadioButton* b : r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group())
                grupa << b;
    }
    for (QAbstractButton* b : grupa)
        if (b->isVisible() && b->isEnabled())
            return b;
    return w;
}

// Where Tab landed: the group's stop when it landed on the group's chosen button (or on any of it while none
// is chosen), else the button itself, so that a stop on an unchosen option differs from the group's.
QWidget* wyladowal(QWidget* w)
{
    auto* r = qobject_cast<QRadioButton*>(w);
    QWidget* stop = przystanek(w);
    if (!r || r->isChecked() || stop == w)
        return stop;
    const QWidget* rodzic = r->parentWidget();
    QList<QAbstractButton*> grupa;
    if (const QButtonGroup* g = r->group())
        grupa = g->buttons();
    else if (rodzic)
        for (QRadioButton* b : rodzic->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group())
                grupa << b;
    for (const QAbstractButton* b : grupa)
        if (b->isChecked())
            return w;
    return stop;
}

// A text shown for reading only (read-only, and no focus policy of its own asks for Tab).
bool tylkoDoCzytania(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly();
    return false;
}

// An input a user expects to reach by Tab, whatever its focus policy says.
bool pole(QWidget* w)
{
    if (!w->isEnabled() || w->focusProxy() || przystanek(w) != w)
        return false;
    if (w->focusPolicy() & Qt::TabFocus)
        return true;
    if (qobject_cast<const QToolButton*>(w) || qobject_cast<const QScrollBar*>(w) || tylkoDoCzytania(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) || zlozona(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// The fields below `rodzic` in screen order. Its children stand in bands, a band being the children whose
// tops lie above the lowest bottom of the band so far; a band is read left to right, and a child holding
// fields (a frame, a tab's page, a composite control) is read whole where it stands.
QList<QWidget*> uloz(QWidget* rodzic, QWidget* okno)
{
    struct Miejsce
    {
        QRect r;
        QList<QWidget*> pola;
    };
    QList<Miejsce> miejsca;
    for (QWidget* w : rodzic->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->isWindow())
            continue;
        QList<QWidget*> pola;
        if (pole(w))
            pola << w;
        else if (!zlozona(w))
            pola = uloz(w, okno);
        if (!pola.isEmpty())
            miejsca.append({QRect(w->mapTo(okno, QPoint(0, 0)), w->size()), pola});
    }
    std::stable_sort(miejsca.begin(), miejsca.end(), [](const Miejsce& a, const Miejsce& b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    QList<QWidget*> wynik;
    for (qsizetype i = 0; i < miejsca.size();) {
        qsizetype j = i + 1;
        int dol = miejsca[i].r.bottom();
        while (j < miejsca.size() && miejsca[j].r.top() < dol)
            dol = std::max(dol, miejsca[j++].r.bottom());
        std::stable_sort(miejsca.begin() + i, miejsca.begin() + j,
                         [](const Miejsce& a, const Miejsce& b) { return a.r.left() < b.r.left(); });
        for (qsizetype k = i; k < j; ++k)
            wynik << miejsca[k].pola;
        i = j;
    }
    return wynik;
}

QString nazwy(const QList<QWidget*>& lista)
{
    QStringList n;
    for (const QWidget* w : lista)
        n << NazwaPola(w);
    return n.join(QStringLiteral(", "));
}

} // namespace

QString NazwaPola(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(brak)");
    const QWidget* rodzic = w->parentWidget();
    // The part a composite control gives its focus to is named within the control.
    if (!w->objectName().isEmpty() && !(rodzic && rodzic->focusProxy() == w))
        return w->objectName();
    const QString wlasna =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return rodzic ? NazwaPola(rodzic) + u'/' + wlasna : wlasna;
}

QList<QWidget*> PolaNaEkranie(QWidget* okno)
{
    return uloz(okno, okno);
}

QList<QWidget*> LancuchTab(QWidget* start, int ile, bool wstecz)
{
    start->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> wynik;
    for (int i = 0; i < ile; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f)
            break;
        if (wstecz)
            QTest::keyClick(f, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(f, Qt::Key_Tab);
        QWidget* teraz = QApplication::focusWidget();
        wynik << (teraz ? wyladowal(teraz) : nullptr);
    }
    return wynik;
}

QString KolejnoscTabRozbieznosc(QWidget* okno)
{
    okno->show();
    okno->activateWindow();
    if (!QTest::qWaitForWindowActive(okno))
        return QStringLiteral("okno %1 nie stało się aktywne").arg(NazwaPola(okno));
    const QList<QWidget*> pola = PolaNaEkranie(okno);
    if (pola.size() < 2)
        return QStringLiteral("okno %1 ma mniej niż dwa pola: %2").arg(NazwaPola(okno), nazwy(pola));
    const int n = int(pola.size());
    QList<QWidget*> naprzod = pola.mid(1);
    naprzod << pola.first();
    QList<QWidget*> wstecz(pola.crbegin(), pola.crend());
    QString blad;
    const QList<QWidget*> tab = LancuchTab(pola.first(), n, false);
    if (tab != naprzod)
        blad += QStringLiteral("Tab od %1:\n  na ekranie: %2\n  po kolei:   %3\n")
                    .arg(NazwaPola(pola.first()), nazwy(naprzod), nazwy(tab));
    const QList<QWidget*> shiftTab = LancuchTab(pola.first(), n, true);
    if (shiftTab != wstecz)
        blad += QStringLiteral("Shift+Tab od %1:\n  na ekranie: %2\n  po kolei:   %3\n")
                    .arg(NazwaPola(pola.first()), nazwy(wstecz), nazwy(shiftTab));
    pola.first()->setFocus(Qt::OtherFocusReason);
    return blad;
}

namespace {

// The nearest field before (or after) the group in the window's focus chain that Tab stops on.
QWidget* sasiad(QAbstractButton* skraj, const QList<QAbstractButton*>& grupa, bool wstecz)
{
    QWidget* w = skraj;
    for (int i = 0; i < 1000; ++i) {
        w = wstecz ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == skraj)
            return nullptr;
        if (grupa.contains(qobject_cast<QAbstractButton*>(w)))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy())
            return w;
    }
    return nullptr;
}

QString opcjeNaStronie(QWidget* okno)
{
    QString blad;
    QList<QList<QAbstractButton*>> grupy;
    for (QRadioButton* r : okno->findChildren<QRadioButton*>()) {
        QWidget* stop = przystanek(r);
        QList<QAbstractButton*> grupa;
        for (QRadioButton* b : okno->findChildren<QRadioButton*>())
            if (b->isVisible() && b->isEnabled() && przystanek(b) == stop)
                grupa << b;
        if (grupa.size() > 1 && !grupy.contains(grupa))
            grupy << grupa;
    }
    for (const QList<QAbstractButton*>& grupa : std::as_const(grupy)) {
        QAbstractButton* wybrana = nullptr;
        for (QAbstractButton* b : grupa)
            if (b->isChecked())
                wybrana = b;
        for (QAbstractButton* b : grupa) {
            b->setChecked(true);
            for (const bool wstecz : {false, true}) {
                QWidget* od = sasiad(grupa.first(), grupa, !wstecz);
                if (!od)
                    continue;
                od->setFocus(Qt::OtherFocusReason);
                if (wstecz)
                    QTest::keyClick(od, Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    QTest::keyClick(od, Qt::Key_Tab);
                QWidget* teraz = QApplication::focusWidget();
                if (teraz != b)
                    blad += QStringLiteral("%1 od %2, wybrana %3: fokus na %4\n")
                                .arg(wstecz ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), NazwaPola(od),
                                     NazwaPola(b), NazwaPola(teraz));
            }
        }
        if (wybrana)
            wybrana->setChecked(true);
    }
    return blad;
}

} // namespace

QString OpcjeTabRozbieznosc(QWidget* okno)
{
    okno->show();
    okno->activateWindow();
    // A dialog shares the activation of its owner: the keys go to it only once it is the active window.
    QApplication::setActiveWindow(okno);
    if (!QTest::qWaitForWindowActive(okno) || QApplication::activeWindow() != okno)
        return QStringLiteral("okno %1 nie stało się aktywne").arg(NazwaPola(okno));
    const QList<QTabWidget*> karty = okno->findChildren<QTabWidget*>();
    if (karty.isEmpty())
        return opcjeNaStronie(okno);
    QString blad;
    for (QTabWidget* t : karty) {
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            const QString tu = opcjeNaStronie(okno);
            if (!tu.isEmpty())
                blad += QStringLiteral("zakładka „%1”: %2").arg(t->tabText(i), tu);
        }
        t->setCurrentIndex(0);
    }
    return blad;
}

QString KolejnoscTabNaZakladkach(QWidget* okno)
{
    QString blad;
    const QList<QTabWidget*> karty = okno->findChildren<QTabWidget*>();
    for (QTabWidget* t : karty) {
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            const QString tu = KolejnoscTabRozbieznosc(okno);
            if (!tu.isEmpty())
                blad += QStringLiteral("zakładka „%1”: %2").arg(t->tabText(i), tu);
        }
        t->setCurrentIndex(0);
    }
    return karty.isEmpty() ? KolejnoscTabRozbieznosc(okno) : blad;
}
