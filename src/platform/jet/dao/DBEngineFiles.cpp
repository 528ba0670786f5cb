// The engine's calls that hand on to the files beside a register: the refusals of a path, the logs set aside.
#include "DBEngine.h"

#include "JetFiles.h"
#include "JetLogCheck.h"
#include "JetSideLogs.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace jet {

namespace detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

} // namespace

} // namespace detail

// The engine's refusals of a path, as its users call them.

void DBEngine::RequireRegularFile(const QString& path)
{
    detail::requireRegularFile(path, detail::kEngine);
}

void DBEngine::RequireWritableFolder(const QString& folder)
{
    detail::requireWritableFolder(folder, detail::kEngine);
}

bool DBEngine::FileWritable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

void DBEngine::RequireWritableFile(const QString& path)
{
    detail::requireWritableFile(path, detail::kEngine);
}

bool DBEngine::DatabaseWritable(const QString& path)
{
    return FileWritable(path) && detail::writeRefusal(QFileInfo(path).absolutePath(), true) == 0;
}

void DBEngine::RequireOwnFile(const QString& path, const QString& action)
{
    detail::requireOwnFile(path, detail::kEngine, action);
}

bool DBEngine::GroupGivable(gid_t group)
{
    return detail::memberOf(group);
}

QList<SetAsideLog> DBEngine::TakeSetAsideLogs()
{
    return detail::takeSetAsideLogs();
}

QList<SetAsideLog> DBEngine::SetAsideLogsNamed(const QStringList& keptAs)
{
    return detail::setAsideLogsNamed(keptAs);
}

QStringList DBEngine::TakeAppliedLogs()
{
    return detail::takeApplied();
}

QList<AppliedLog> DBEngine::AppliedLogsNamed(const QStringList& logs)
{
    return detail::appliedLogsNamed(logs);
}

void DBEngine::SetLogCheck(std::function<bool(qint64, qint64)> progress)
{
    detail::logCheckSet(std::move(progress));
}

void DBEngine::SetLogQuestion(std::function<LogReading(const LogChanges&)> question)
{
    detail::logQuestionSet(std::move(question));
}

} // namespace jet
