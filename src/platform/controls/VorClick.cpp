/*
 * Places a line edit with a "..." button beside it and passes text, value and length through to
 * the edit. Every change of the text sets DataChanged and raises TextChanged, and a click on the
 * button raises ButtonClick.
 */
#include "VorClick.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

VorClick::VorClick(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setText(QStringLiteral("..."));
    // The button takes no focus, so Tab and clicks keep the caret in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the composite widget is passed on to the edit.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    // textChanged fires for SetText and SetValue as well as for typing, so those calls also set
    // DataChanged; callers clear it with SetDataChanged.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        m_dataChanged = true;
        emit TextChanged();
    });
    connect(m_button, &QToolButton::clicked, this, &VorClick::ButtonClick);
}

QString VorClick::Text() const
{
    return m_edit->text();
}

void VorClick::SetText(const QString& text)
{
    m_edit->setText(text);
}

QVariant VorClick::Value() const
{
    return m_edit->text();
}

void VorClick::SetValue(const QVariant& value)
{
    // An invalid or null value gives the empty text.
    m_edit->setText(value.isValid() && !value.isNull() ? value.toString() : QString());
}

int VorClick::MaxLength() const
{
    return m_edit->maxLength();
}

void VorClick::SetMaxLength(int length)
{
    // A length of 0 or less means no limit, which is written as 32767, the line edit's default
    // maximum.
    m_edit->setMaxLength(length > 0 ? length : 32767);
}
