#include "VorComboBazaSelektor.h"

#include "VorCombo.h"

int VorComboBazaSelektor::ListCount() const
{
    return m_combo->ListCount();
}

QString VorComboBazaSelektor::ItemText(int index) const
{
    return m_combo->ItemText(index);
}

QString VorComboBazaSelektor::ItemValue(int index) const
{
    return m_combo->ItemValue(index).toString();
}

void VorComboBazaSelektor::Clear()
{
    m_combo->Clear();
}

void VorComboBazaSelektor::AddItem(const QString& text, const QString& value)
{
    m_combo->AddEntry(value, text);
}

QString VorComboBazaSelektor::Value() const
{
    const QVariant v = m_combo->Value();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString VorComboBazaSelektor::Text() const
{
    return m_combo->Text();
}

int VorComboBazaSelektor::ListIndex() const
{
    return m_combo->ListIndex();
}

void VorComboBazaSelektor::SetValue(const QString& value)
{
    m_combo->SetValue(value);
}

void VorComboBazaSelektor::SetText(const QString& text)
{
    m_combo->SetText(text);
}

bool VorComboBazaSelektor::BlockClick() const
{
    return m_combo->NoEvents();
}

void VorComboBazaSelektor::SetBlockClick(bool on)
{
    m_combo->SetNoEvents(on);
}
