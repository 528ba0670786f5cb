/*
 * Forwards each selector call to the guarded combo. Once the combo is deleted, counts read 0, the
 * index reads -1, texts and values read "", and every change is ignored.
 */
#include "VorComboBazaSelektor.h"

int VorComboBazaSelektor::ListCount() const
{
    return m_combo ? m_combo->ListCount() : 0;
}

QString VorComboBazaSelektor::ItemText(int index) const
{
    return m_combo ? m_combo->ItemText(index) : QString();
}

QString VorComboBazaSelektor::ItemValue(int index) const
{
    return m_combo ? m_combo->ItemValue(index).toString() : QString();
}

void VorComboBazaSelektor::Clear()
{
    if (m_combo)
        m_combo->Clear();
}

void VorComboBazaSelektor::AddItem(const QString& text, const QString& value)
{
    // The combo takes the value first and the text second, the reverse of this interface.
    if (m_combo)
        m_combo->AddEntry(value, text);
}

QString VorComboBazaSelektor::Value() const
{
    if (!m_combo)
        return QString();
    const QVariant v = m_combo->Value();
    // A null or invalid combo value reads as "", so no choice and a missing combo look the same.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString VorComboBazaSelektor::Text() const
{
    return m_combo ? m_combo->Text() : QString();
}

int VorComboBazaSelektor::ListIndex() const
{
    return m_combo ? m_combo->ListIndex() : -1;
}

void VorComboBazaSelektor::SetValue(const QString& value)
{
    if (m_combo)
        m_combo->SetValue(value);
}

void VorComboBazaSelektor::SetText(const QString& text)
{
    if (m_combo)
        m_combo->SetText(text);
}

bool VorComboBazaSelektor::BlockClick() const
{
    // Without a combo the click block reads as off.
    return m_combo && m_combo->NoEvents();
}

void VorComboBazaSelektor::SetBlockClick(bool on)
{
    if (m_combo)
        m_combo->SetNoEvents(on);
}

void VorComboBazaSelektor::Sprawdzana(const QString& text)
{
    // An empty text is passed on as a null QString.
    if (m_combo)
        m_combo->SetShownText(text.isEmpty() ? QString() : text);
}
