/*
 * Opens, holds and reads the result of a list window's record source. Refresh calls the opener,
 * which setDatabase builds over a copy of the database. setSource swaps in the new result, reads
 * its first chunk, builds the DataRecordset cursor and emits aboutToReset and Reset around the
 * swap. readMore and prepare read further, and pass failures to readingFailed. That stops further
 * reading and, for a damaged database, drops the result after the failing call has returned.
 */
#include "DataControl.h"

#include "DzError.h"
#include "JetRowSource.h"
#include "JetWindowSource.h"

#include "jet/dao/Database.h"
#include "jet/sql/JetErrors.h"
#include "jet/dao/RecordsetPause.h"

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl() = default;

void DataControl::setDatabase(const jet::Database& database)
{
    jet::Database db = database;
    m_opener = [this, db](const QString& sql) mutable -> std::unique_ptr<GridRowSource> {
        // The members are read when the opener is called, not when setDatabase is. A record source
        // set in parts opens as a window reader only while the text asked for is still the whole
        // record source; any other text opens as a plain snapshot.
        if (!m_order.isEmpty() && sql == m_recordSource)
            return std::make_unique<JetWindowSource>(db, m_select, m_order, m_params, m_count);
        if (m_params.isEmpty())
            return std::make_unique<JetRowSource>(
                db.OpenRecordset(sql, jet::dbOpenSnapshot, jet::dbReadOnly | jet::dbPauseOnWrite));
        return std::make_unique<JetRowSource>(
            db.OpenRecordset(sql, m_params, jet::dbOpenSnapshot, jet::dbReadOnly | jet::dbPauseOnWrite));
    };
}

jet::Recordset DataControl::JetRecordset() const
{
    // Only the two database-backed source kinds carry a recordset; anything else gives an empty
    // one.
    if (auto* jet = dynamic_cast<JetRowSource*>(m_source.get()))
        return jet->recordset();
    if (auto* window = dynamic_cast<JetWindowSource*>(m_source.get()))
        return window->recordset();
    return {};
}

void DataControl::Refresh()
{
    if (!m_opener)
        throw DzError(91, QStringLiteral("Kontrolka danych nie ma połączenia z bazą danych."),
                      QStringLiteral("DataControl"));
    std::unique_ptr<GridRowSource> source;
    try {
        // The new result is opened before the old one is dropped, so a failure leaves the old one
        // in place.
        source = m_opener(m_recordSource);
    } catch (...) {
        // Rows that can no longer be read, or that came from a damaged file, are not shown on.
        if (m_source && (!m_source->Open() || jet::DamageError(ErrCurrent().Number)))
            setSource(nullptr);
        throw;
    }
    setSource(std::move(source));
}

void DataControl::setSource(std::unique_ptr<GridRowSource> source)
{
    emit aboutToReset();
    // The cursor points into the source, so it is dropped first.
    m_recordset.reset();
    m_source = std::move(source);
    // A new result starts out readable again.
    m_readFailed = false;
    try {
        if (m_source) {
            // The first ReadChunk rows are read before the cursor exists.
            m_source->ReadMore(ReadChunk);
            m_recordset.reset(new DataRecordset(this, m_source.get()));
        }
    } catch (...) {
        // A failed first read leaves the control empty, with its views' reset finished.
        m_recordset.reset();
        m_source.reset();
        emit Reset();
        throw;
    }
    emit Reset();
    if (m_recordset)
        m_recordset->MoveFirst();
}

void DataControl::readingFailed()
{
    m_readFailed = true;
    // Other failures only stop further reading; the rows already read stay shown.
    if (!jet::DamageError(ErrCurrent().Number))
        return;
    // The caller may be reading through this result still: it goes when the caller has returned, unless
    // another has replaced it by then.
    QMetaObject::invokeMethod(
        this,
        [this, failed = m_source.get()] {
            // The result is dropped only if it is still the one that failed.
            if (m_source.get() == failed)
                setSource(nullptr);
        },
        Qt::QueuedConnection);
}

void DataControl::prepare(int first, int last)
{
    // Nothing is prepared when the result is gone, has failed, or is closed.
    if (!m_source || m_readFailed || !m_source->Open())
        return;
    try {
        m_source->Prepare(first, last);
    } catch (...) {
        readingFailed();
        throw;
    }
}

void DataControl::hintCount(qint64 rows, const jet::ChangeMark& mark,
                            std::function<bool(const jet::ChangeMark&)> still)
{
    // The hint is passed only while rows are still to be read; after that, the count is known.
    if (auto* window = dynamic_cast<JetWindowSource*>(m_source.get()); window && !allRead())
        window->HintCount(rows, mark, std::move(still));
}

void DataControl::readMore(int count)
{
    if (allRead())
        return;
    const int before = m_source->RowsRead();
    // Rows are numbered from 0; for example, 256 before and 512 after gives RowsAdded(256, 511).
    const auto announce = [&] {
        const int after = m_source->RowsRead();
        if (after > before)
            emit RowsAdded(before, after - 1);
    };
    try {
        m_source->ReadMore(count);
    } catch (...) {
        // The rows read before the failure stay; this result is read no further.
        readingFailed();
        // Rows read before the failure are still announced before the error goes on.
        announce();
        throw;
    }
    announce();
}
