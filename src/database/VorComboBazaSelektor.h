#pragma once

#include "IBazaSelektor.h"
#include "VorCombo.h"

#include <QPointer>

// The main window's database selector `cmbBaza` (a VorCombo) as IBazaSelektor. BlockClick is the
// combo's NoEvents: while it is set, a value chosen by program raises no change event. The combo may be
// deleted with its window while the selector is in use: it then reads as empty and takes nothing.
class VorComboBazaSelektor : public IBazaSelektor
{
public:
    explicit VorComboBazaSelektor(VorCombo* combo) : m_combo(combo) {}

    int ListCount() const override;
    QString ItemText(int index) const override;
    QString ItemValue(int index) const override;
    void Clear() override;
    void AddItem(const QString& text, const QString& value) override;
    QString Value() const override;
    QString Text() const override;
    int ListIndex() const override;
    void SetValue(const QString& value) override;
    void SetText(const QString& text) override;
    bool BlockClick() const override;
    void SetBlockClick(bool on) override;
    void Sprawdzana(const QString& text) override;
    bool Present() const override { return !m_combo.isNull(); }

private:
    QPointer<VorCombo> m_combo;
};
