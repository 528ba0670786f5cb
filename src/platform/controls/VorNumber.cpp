#include "VorNumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

VorNumber::VorNumber(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[-+]?[0-9\\s\\x{00A0}\\x{202F}.,]*")), this));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_formatting)
            return;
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
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QVariant VorNumber::Value() const
{
    double v = 0;
    if (!ParseNumber(text(), v))
        return QVariant();
    return v;
}

QString VorNumber::format(double value, bool display) const
{
    const QLocale loc;
    int decimals = 0;
    const qsizetype dot = m_mask.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        decimals = static_cast<int>(m_mask.size() - dot - 1);
    const bool plain =
        m_mask.isEmpty() || m_mask.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0;
    if (plain || !display) {
        QString s = loc.toString(value, 'f', plain ? QLocale::FloatingPointShortest : decimals);
        s.remove(loc.groupSeparator());
        return s;
    }
    QLocale shown = loc;
    if (!m_mask.contains(QLatin1Char(',')))
        shown.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        shown.setNumberOptions(QLocale::DefaultNumberOptions);
    return shown.toString(value, 'f', decimals);
}

void VorNumber::SetValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
        SetText(QString());
        return;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    SetText(ok ? format(v, !hasFocus()) : QString());
}

void VorNumber::SetText(const QString& t)
{
    setText(t);
}

void VorNumber::SetMaskPicture(const QString& mask)
{
    m_mask = mask;
    double v = 0;
    if (!hasFocus() && ParseNumber(text(), v)) {
        m_formatting = true;
        setText(format(v, true));
        m_formatting = false;
    }
}

void VorNumber::focusInEvent(QFocusEvent* event)
{
    double v = 0;
    if (ParseNumber(text(), v)) {
        m_formatting = true;
        setText(format(v, false));
        m_formatting = false;
    }
    QLineEdit::focusInEvent(event);
}

void VorNumber::focusOutEvent(QFocusEvent* event)
{
    double v = 0;
    if (ParseNumber(text(), v)) {
        m_formatting = true;
        setText(format(v, true));
        m_formatting = false;
    }
    QLineEdit::focusOutEvent(event);
}
