/*
 * Gives every member of jet::Field a body that throws DzError with code 3251, a fixed message and
 * the source "DAO", so reading a value, its metadata or its long-data chunks never yields a
 * result. No member reads its arguments or any state, so each call fails the same way whatever the
 * order or input.
 */
#include "Field.h"

#include "DzError.h"

namespace jet {

// Throws instead of returning a null jet::Value, so callers cannot tell an empty field from this
// failure by looking at a result.
jet::Value Field::Value() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws before using v, so this code changes no row.
void Field::SetValue(const jet::Value& v)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::Name() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Field::Type() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

long Field::Size() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

long Field::Attributes() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Field::OrdinalPosition() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::SourceTable() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::SourceField() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Field::Required() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Field::AllowZeroLength() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::ValidationRule() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::ValidationText() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QString Field::DefaultValue() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws for every offset and count, including a zero count or an offset past the end; no partial
// QByteArray is returned.
QByteArray Field::GetChunk(qint64 offset, qint64 count) const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws before reading data, so an empty array fails just as a non-empty one does.
void Field::AppendChunk(const QByteArray& data)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// Throws, so a loop that sizes its chunk reads by FieldSize stops at its first call.
qint64 Field::FieldSize() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

// This accessor throws too, so any member routed through rs() fails with the same exception.
RecordsetImpl& Field::rs() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

} // namespace jet
