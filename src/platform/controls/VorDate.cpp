/*
 * A line edit holding a date as text. ParseDate reads the locale's short format and a few fixed
 * formats, and SetValue writes the locale's short format. Every text change, typed or set, marks
 * the box changed and raises Changed.
 */
#include "VorDate.h"

#include <QLocale>

VorDate::VorDate(QWidget* parent) : QLineEdit(parent)
{
    // Ten characters fit "dd.MM.yyyy" and "yyyy-MM-dd".
    setMaxLength(10);
    connect(this, &QLineEdit::textChanged, this, [this] {
        m_dataChanged = true;
        emit Changed();
    });
}

QDate VorDate::ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    const QLocale loc;
    QDate d = loc.toDate(t, QLocale::ShortFormat);
    if (d.isValid())
        return d;
    const QString fmt = loc.dateFormat(QLocale::ShortFormat);
    QString fmtShortYear = fmt;
    fmtShortYear.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    const QStringList tries = {fmt,
                               fmtShortYear,
                               QStringLiteral("d.M.yyyy"),
                               QStringLiteral("d.M.yy"),
                               QStringLiteral("yyyy-MM-dd"),
                               QStringLiteral("d-M-yyyy"),
                               QStringLiteral("d/M/yyyy")};
    for (const QString& f : tries) {
        d = QDate::fromString(t, f);
        if (d.isValid()) {
            // A two-digit year read in the loop lands in 1900 to 1999, and years below 1930 move a
            // century on: "5.3.25" gives 2025, while "5.3.45" gives 1945.
            if (!f.contains(QLatin1String("yyyy")) && d.year() < 1930)
                d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

QVariant VorDate::Value() const
{
    const QDate d = ParseDate(text());
    return d.isValid() ? QVariant(d) : QVariant();
}

void VorDate::SetValue(const QVariant& value)
{
    QDate d;
    if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QString)
        d = ParseDate(value.toString());
    setText(d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString());
    // A Null or unreadable value is replaced by today's date while CurrentDate is on.
    if (!d.isValid() && m_currentDate)
        setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void VorDate::SetCurrentDate(bool on)
{
    m_currentDate = on;
    // Turning the flag on fills only an empty box; turning it off leaves the text.
    if (on && text().isEmpty())
        setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void VorDate::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit LostFocus();
}
