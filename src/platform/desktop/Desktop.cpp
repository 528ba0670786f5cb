/*
 * Holds the current desktop service and helpers shared by its implementations. Desktop() gives the
 * one installed with DesktopSet, or a built-in DesktopSystem while none is set; DesktopSet returns
 * the previous pointer so a caller can put it back. The message helpers split a style value into
 * buttons, default button and icon, and FileDialogFilters turns a filter of "description|patterns"
 * pairs into Qt name filters.
 */
#include "DesktopSystem.h"
#include "DzError.h"
#include "IDesktop.h"

#include <QCoreApplication>

namespace {

IDesktop*& current()
{
    // A function-local static, so the pointer is set up before first use whatever the static
    // start-up order.
    static IDesktop* desktop = nullptr;
    return desktop;
}

} // namespace

IDesktop& Desktop()
{
    static DesktopSystem plain;
    return current() ? *current() : plain;
}

IDesktop* DesktopSet(IDesktop* desktop)
{
    IDesktop* old = current();
    current() = desktop;
    return old;
}

void DesktopFailedRun(const DesktopFailed& failed, long number, const QString& description)
{
    // Throwing and catching makes failed() run while the DzError is the exception being handled;
    // with no handler it goes on to the caller.
    try {
        throw DzError(number, description);
    } catch (...) {
        if (!failed)
            throw;
        failed();
    }
}

void DesktopFailedPost(const DesktopFailed& failed, long number, const QString& description)
{
    // Queued on the application object: the handler runs from the event loop after the current
    // call has returned, with its arguments copied into the lambda.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [failed, number, description] { DesktopFailedRun(failed, number, description); },
        Qt::QueuedConnection);
}

QList<MsgAnswer> MsgButtonsOf(int style)
{
    switch (style & Msg::ButtonsMask) {
    case Msg::OKCancel:
        return {MsgAnswer::OK, MsgAnswer::Cancel};
    case Msg::AbortRetryIgnore:
        return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case Msg::YesNoCancel:
        return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case Msg::YesNo:
        return {MsgAnswer::Yes, MsgAnswer::No};
    case Msg::RetryCancel:
        return {MsgAnswer::Retry, MsgAnswer::Cancel};
    default:
        return {MsgAnswer::OK};
    }
}

MsgAnswer MsgDefaultAnswer(int style)
{
    const QList<MsgAnswer> buttons = MsgButtonsOf(style);
    const int index = (style & Msg::DefaultMask) >> 8;
    // The default field picks a button by position; a field past the end of the list falls back to
    // the first button.
    return index < buttons.size() ? buttons.at(index) : buttons.first();
}

int MsgIconOf(int style)
{
    if (const int icon = style & Msg::IconMask)
        return icon;
    const QList<MsgAnswer> buttons = MsgButtonsOf(style);
    // With no icon bits a box that asks Yes gets the question icon, any other the information
    // icon.
    return buttons.contains(MsgAnswer::Yes) ? Msg::Question : Msg::Information;
}

QStringList FileDialogFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts alternate description and patterns; an odd last part is ignored. "Text
    // (*.txt)|*.txt|All|*.*" gives "Text (*.txt)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // The description usually repeats its patterns in brackets; Qt reads the last brackets.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open > 0)
                description = description.left(open).trimmed();
        }
        QStringList patterns;
        for (QString pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" becomes "*" so files without an extension are listed too.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}
