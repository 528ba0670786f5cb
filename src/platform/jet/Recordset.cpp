#include "Recordset.h"

#include "DzError.h"

namespace jet {

bool Recordset::IsOpen() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Close()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Recordset::Type() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::Updatable() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::MoveFirst()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::MoveLast()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::MoveNext()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::MovePrevious()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Move(qint64 rows)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::Eof() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::Bof() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

qint64 Recordset::RecordCount()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

qint64 Recordset::AbsolutePosition() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::SetAbsolutePosition(qint64 position)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Bookmark Recordset::GetBookmark() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::SetBookmark(const Bookmark& b)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Bookmark Recordset::LastModified() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::FindFirst(const QString& criteria)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::FindNext(const QString& criteria)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::FindLast(const QString& criteria)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::FindPrevious(const QString& criteria)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

bool Recordset::NoMatch() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Recordset::FieldCount() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Field Recordset::Fields(int index) const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Field Recordset::Fields(const QString& name) const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

QStringList Recordset::FieldNames() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Recordset::FieldIndex(const QString& name) const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::AddNew()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Edit()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Update()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::CancelUpdate()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Delete()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

int Recordset::EditMode() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

void Recordset::Requery()
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

jet::Value Recordset::ValueAt(qint64 position, int field)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

Bookmark Recordset::BookmarkAt(qint64 position)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

qint64 Recordset::PositionOf(const Bookmark& b)
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

RecordsetImpl& Recordset::d() const
{
    throw DzError(3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu."),
                  QStringLiteral("DAO"));
}

} // namespace jet
