#pragma once

#include <QString>
#include <functional>

class QWidget;

// Makes the program's windows by form name, so that a window can open another one that lives in a later
// subsystem ("karSWPRA", "sloSWGKV", "dlgParPakiet", "rapParStyl", ...). Each subsystem registers its
// windows at start; tests register stand-ins.
class FormFactory
{
public:
    // Makes a new window; parent is the owner (nullptr for none). The factory sets the form name.
    using Creator = std::function<QWidget*(QWidget* parent)>;

    // Registers (or replaces) the maker of a form; an empty creator removes it.
    static void Register(const QString& formName, Creator creator);
    static bool IsRegistered(const QString& formName);

    // A new window of that form with its objectName set to the form name, not yet loaded; throws
    // DzError 424 ("Object required") when no maker is registered.
    static QWidget* Create(const QString& formName, QWidget* parent = nullptr);
};
