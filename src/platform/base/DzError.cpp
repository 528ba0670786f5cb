/*
 * Builds DzError values, filling in the product name when no source is given. It turns the
 * exception being handled into an ErrInfo by rethrowing it and sorting it by type, and ErrIgnore
 * writes that record to the debug log.
 */
#include "DzError.h"

#include "AppInfo.h"

#include <QDebug>

#include <new>

// what() returns m_what, a UTF-8 copy held as a member, so the pointer stays valid as long as the
// error object lives.
DzError::DzError(long number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what(m_description.toUtf8())
{
    if (m_source.isEmpty())
        m_source = AppProductName();
}

ErrInfo ErrCurrent()
{
    try {
        // Rethrowing the active exception lets the catch clauses below sort it by type; with no
        // exception active the language calls std::terminate.
        throw;
    } catch (const DzError& e) {
        return {e.number(), e.description(), e.source(), e.file()};
    } catch (const std::bad_alloc&) {
        return {7, QStringLiteral("Out of memory"), AppProductName(), QString()};
    } catch (const std::exception& e) {
        return {5, QString::fromUtf8(e.what()), AppProductName(), QString()};
    } catch (...) {
        return {5, QStringLiteral("Unknown error"), AppProductName(), QString()};
    }
}

void ErrIgnore(const char* why)
{
    const ErrInfo e = ErrCurrent();
    qDebug().noquote() << QStringLiteral("Pominięty błąd %1 (%2): %3 — %4")
                              .arg(e.Number)
                              .arg(e.Source, e.Description, QString::fromUtf8(why));
}
