/*
 * A line edit holding a number as a double, or Null when empty or unreadable. m_value is the
 * truth: typing parses the text into it, while SetValue, focus changes and the mask write it back
 * as text under m_formatting. With focus the box shows the plain editable form; without focus it
 * shows the form set by the mask picture.
 */
#include "VorNumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a.toDouble() == b.toDouble());
}

} // namespace

VorNumber::VorNumber(QWidget* parent) : QLineEdit(parent)
{
    // Accepts a sign, digits, spaces, no-break spaces and both decimal marks in any order;
    // ParseNumber decides what they mean.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[-+]?[0-9\\s\\x{00A0}\\x{202F}.,]*")), this));
    // Typed: the value is what the text says.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Text written from m_value would otherwise be parsed back at display precision and round
        // it.
        if (m_formatting)
            return;
        double v = 0;
        m_value = ParseNumber(text(), v) ? QVariant(v) : QVariant();
        m_dataChanged = true;
        emit Changed();
    });
}

bool VorNumber::ParseNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return false;
    // With both marks the later one is the decimal point; one mark used more than once groups digits.
    const qsizetype lastDot = t.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = t.lastIndexOf(QLatin1Char(','));
    QChar decimal;
    // Examples: "1.234,5" and "1,234.5" give 1234.5; "1.234.567" has no decimal mark and gives
    // 1234567. A single mark, as in "1,5" or "1.234", is the decimal point.
    if (lastDot >= 0 && lastComma >= 0)
        decimal = lastDot > lastComma ? QLatin1Char('.') : QLatin1Char(',');
    else if (lastDot >= 0 && t.count(QLatin1Char('.')) == 1)
        decimal = QLatin1Char('.');
    else if (lastComma >= 0 && t.count(QLatin1Char(',')) == 1)
        decimal = QLatin1Char(',');
    QString digits;
    for (const QChar c : t) {
        if (c == decimal)
            digits += QLatin1Char('.');
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            digits += c;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // On failure, value is left as it was.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString VorNumber::format(double value, bool display) const
{
    const QLocale loc;
    const bool plain =
        m_mask.isEmpty() || m_mask.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0;
    if (plain || !display) {
        // Shortest digits that read back to the same double, with the locale's decimal mark but
        // without grouping.
        QString s = loc.toString(value, 'f', QLocale::FloatingPointShortest);
        s.remove(loc.groupSeparator());
        return s;
    }
    int decimals = 0;
    const qsizetype dot = m_mask.indexOf(QLatin1Char('.'));
    // Decimals count every character after the first dot: "#,##0.00" gives two, with grouping
    // because of the comma.
    if (dot >= 0)
        decimals = static_cast<int>(m_mask.size() - dot - 1);
    QLocale shown = loc;
    if (!m_mask.contains(QLatin1Char(',')))
        shown.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        shown.setNumberOptions(QLocale::DefaultNumberOptions);
    return shown.toString(value, 'f', decimals);
}

void VorNumber::showValue(bool display)
{
    m_formatting = true;
    setText(m_value.isValid() ? format(m_value.toDouble(), display) : QString());
    m_formatting = false;
}

void VorNumber::store(const QVariant& value)
{
    const bool changed = !sameValue(value, m_value);
    m_value = value;
    // Shown in edit form while focused, so what the user is typing is not overwritten with the
    // display form.
    showValue(!hasFocus());
    if (changed) {
        m_dataChanged = true;
        emit Changed();
    }
}

void VorNumber::SetValue(const QVariant& value)
{
    double v = 0;
    bool ok = false;
    if (value.isValid() && !value.isNull()) {
        if (value.typeId() == QMetaType::QString)
            ok = ParseNumber(value.toString(), v);
        else
            v = value.toDouble(&ok);
    }
    store(ok && std::isfinite(v) ? QVariant(v) : QVariant());
}

void VorNumber::SetText(const QString& t)
{
    double v = 0;
    const QVariant value = ParseNumber(t, v) ? QVariant(v) : QVariant();
    // The text is shown exactly as given; Changed comes when either the value or the text differs.
    const bool changed = !sameValue(value, m_value) || t != text();
    m_value = value;
    m_formatting = true;
    setText(t);
    m_formatting = false;
    if (changed) {
        m_dataChanged = true;
        emit Changed();
    }
}

void VorNumber::SetMaskPicture(const QString& mask)
{
    m_mask = mask;
    if (!hasFocus() && m_value.isValid())
        showValue(true);
}

void VorNumber::focusInEvent(QFocusEvent* event)
{
    if (m_value.isValid())
        showValue(false);
    QLineEdit::focusInEvent(event);
}

void VorNumber::focusOutEvent(QFocusEvent* event)
{
    if (m_value.isValid())
        showValue(true);
    QLineEdit::focusOutEvent(event);
}
