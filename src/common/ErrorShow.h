#pragma once

#include "DzError.h"

#include <QString>
#include <functional>

// Reports the current error (call inside a catch block) under the name of the failing procedure.
// A window passes its caption, a colon and the procedure name.
void ErrorShow(const QString& procName);

// The same; the detail text is accepted for callers that pass one and is not shown.
void ErrorShow(const QString& procName, const QString& detail);

// Reports a given error; for callers that carried the error out of its catch block.
void ErrorShow(const QString& procName, const ErrInfo& err);

// Where reports go. The default writes one line to the diagnostic output; the program installs the
// error dialog and the log with ErrorReporterInstall() (dlgError.h), tests install a recorder.
using ErrorHandler = std::function<void(const QString& procName, const ErrInfo& err)>;
ErrorHandler ErrorShowSetHandler(ErrorHandler handler);

// Looks at each error before the reporter; true when it has told the user itself (the shell names a
// damaged database as damage, once, with the offer of its repair), and the reporter then shows nothing.
// Gives the previous one.
using ErrorFilter = std::function<bool(const QString& procName, const ErrInfo& err)>;
ErrorFilter ErrorShowSetFilter(ErrorFilter filter);
