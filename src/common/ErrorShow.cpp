#include "ErrorShow.h"

#include <QDebug>

namespace {

void defaultHandler(const QString& procName, const ErrInfo& err)
{
    qWarning().noquote()
        << QStringLiteral("Błąd %1 w %2: %3 (%4)").arg(err.Number).arg(procName, err.Description, err.Source);
}

ErrorHandler& handler()
{
    static ErrorHandler h = defaultHandler;
    return h;
}

ErrorFilter& filter()
{
    static ErrorFilter f;
    return f;
}

// The filter took the error: it told the user itself. A failing filter leaves the error to the reporter.
bool filtered(const QString& procName, const ErrInfo& err)
{
    if (!filter())
        return false;
    try {
        return filter()(procName, err);
    } catch (...) {
        ErrIgnore("the filter failed; the reporter shows the error instead");
        return false;
    }
}

} // namespace

void ErrorShow(const QString& procName)
{
    ErrorShow(procName, ErrCurrent());
}

void ErrorShow(const QString& procName, const QString&)
{
    ErrorShow(procName, ErrCurrent());
}

void ErrorShow(const QString& procName, const ErrInfo& err)
{
    if (filtered(procName, err))
        return;
    // A failing reporter must never take the program down with it.
    try {
        handler()(procName, err);
    } catch (...) {
        ErrIgnore("the reporter failed; its plain fallback shows the error instead");
        defaultHandler(procName, err);
    }
}

ErrorHandler ErrorShowSetHandler(ErrorHandler h)
{
    ErrorHandler old = std::move(handler());
    handler() = h ? std::move(h) : ErrorHandler(defaultHandler);
    return old;
}

ErrorFilter ErrorShowSetFilter(ErrorFilter f)
{
    ErrorFilter old = std::move(filter());
    filter() = std::move(f);
    return old;
}
