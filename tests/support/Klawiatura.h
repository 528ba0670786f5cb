#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types a text into a widget key by key, as the user does: every character, Polish letters too (QTest's
// keyClicks takes ASCII only).
inline void Pisz(QWidget* widget, const QString& tekst)
{
    for (const QChar ch : tekst)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
