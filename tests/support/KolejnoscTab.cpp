#include "KolejnoscTab.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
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

bool czescInnej(const QWidget* w, const QWidget* okno)
{
    for (const QWidget* p = w->parentWidget(); p && p != okno; p = p->parentWidget())
        if (zlozona(p))
            return true;
    return false;
}

// An input a user expects to reach by Tab, whatever its focus policy says.
bool pole(const QWidget* w, const QWidget* okno)
{
    if (w->window() != okno || !w->isVisible() || !w->isEnabled() || w->focusProxy() || czescInnej(w, okno))
        return false;
    if (w->focusPolicy() & Qt::TabFocus)
        return true;
    if (qobject_cast<const QToolButton*>(w) || qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) || zlozona(w) ||
           qobject_cast<const QAbstractSlider*>(w);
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
    struct Miejsce
    {
        QWidget* w;
        QRect r;
    };
    QList<Miejsce> miejsca;
    for (QWidget* w : okno->findChildren<QWidget*>())
        if (pole(w, okno))
            miejsca.append({w, QRect(w->mapTo(okno, QPoint(0, 0)), w->size())});
    std::stable_sort(miejsca.begin(), miejsca.end(), [](const Miejsce& a, const Miejsce& b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    // A row: the widgets whose middle lies beside the first one, taken left to right.
    QList<QWidget*> wynik;
    for (qsizetype i = 0; i < miejsca.size();) {
        qsizetype j = i + 1;
        while (j < miejsca.size() && miejsca[j].r.center().y() <= miejsca[i].r.bottom())
            ++j;
        std::stable_sort(miejsca.begin() + i, miejsca.begin() + j,
                         [](const Miejsce& a, const Miejsce& b) { return a.r.left() < b.r.left(); });
        for (qsizetype k = i; k < j; ++k)
            wynik << miejsca[k].w;
        i = j;
    }
    return wynik;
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
        wynik << QApplication::focusWidget();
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
