#pragma once

#include <QString>

// The main window's database selector `cmbBaza` as the known-databases operations use it: one entry per
// BazaLista entry, its text the display name, its value the database path, its list index the index into
// BazaLista. While BlockClick is set, choosing an entry by program does not run the selector's change
// handler (the database switch). The main window hands its selector over as this interface
// (VorComboBazaSelektor); tests use a double.
class IBazaSelektor
{
public:
    virtual ~IBazaSelektor() = default;

    virtual int ListCount() const = 0;
    virtual QString ItemText(int index) const = 0;
    virtual QString ItemValue(int index) const = 0;
    virtual void Clear() = 0;
    virtual void AddItem(const QString& text, const QString& value) = 0;

    // The chosen entry's value and text ("" when none is chosen) and its list index (-1 when none).
    virtual QString Value() const = 0;
    virtual QString Text() const = 0;
    virtual int ListIndex() const = 0;

    // Choose the entry with that value, or that text (exact); another one chooses nothing.
    virtual void SetValue(const QString& value) = 0;
    virtual void SetText(const QString& text) = 0;

    virtual bool BlockClick() const = 0;
    virtual void SetBlockClick(bool on) = 0;

    // Shows the display name of a database being checked (its password may be asked meanwhile) without
    // choosing an entry; an empty text shows the chosen entry again.
    virtual void Sprawdzana(const QString& text) { Q_UNUSED(text); }

    // False once the selector's window went away (during a dialog or a wait): the operations that fill
    // it stop, and the other calls do nothing.
    virtual bool Present() const { return true; }
};
