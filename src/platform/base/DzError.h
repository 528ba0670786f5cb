#pragma once

#include <QString>
#include <exception>
#include <utility>

// A failure as an error trap sees it: a number, a description and a source. The database layer raises
// Jet numbers with a source beginning "DAO"; the program's own errors carry the product name.
class DzError : public std::exception
{
public:
    DzError(long number, QString description, QString source = QString());

    long number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    // The file a failure of a file concerns (the database found damaged); "" when none is named.
    const QString& file() const noexcept { return m_file; }
    DzError& withFile(QString file)
    {
        m_file = std::move(file);
        return *this;
    }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    QString m_file;
    QByteArray m_what;
};

// The current error: what the innermost active catch block is handling.
struct ErrInfo
{
    long Number = 0;
    QString Description;
    QString Source;
    QString File; // the file a failure of a file concerns ("" none named)
};

// Reads the exception being handled (call only inside a catch block). DzError keeps its fields;
// std::bad_alloc becomes 7, any other exception 5 ("Invalid procedure call") with its message.
ErrInfo ErrCurrent();

// Marks an error that the program means to ignore, with the reason: call only inside a catch block.
// The error goes to the debug log with the reason, so it is never lost without a word.
void ErrIgnore(const char* why);

// Runs f and ignores any error it throws, for the reason given (see ErrIgnore).
template <class F>
void IgnoreErrors(const char* why, F&& f)
{
    try {
        f();
    } catch (...) {
        ErrIgnore(why);
    }
}
