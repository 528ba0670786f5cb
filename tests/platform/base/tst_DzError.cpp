/*
 * Checks that ErrCurrent turns the exception being handled into an ErrInfo, whether it is a
 * DzError or a standard exception. Also checks that ErrorShow passes the procedure name and error
 * to the installed handler, and that a handler which itself throws does not escape ErrorShow.
 */
#include "DzError.h"
#include "ErrorShow.h"

#include <QtTest>
#include <stdexcept>

class TestDzError : public QObject
{
    Q_OBJECT
private slots:
    void currentErrorFromEachKind();
    void errorShowReachesHandlerAndSurvivesAFailingOne();
};

void TestDzError::currentErrorFromEachKind()
{
    ErrInfo e;
    try {
        throw DzError(3031, QStringLiteral("Not a valid password."), QStringLiteral("DAO.Workspace"));
    } catch (...) {
        // ErrCurrent is called inside the catch block, where the thrown exception is still the
        // current one.
        e = ErrCurrent();
    }
    QCOMPARE(e.Number, 3031L);
    QCOMPARE(e.Source, QStringLiteral("DAO.Workspace"));

    try {
        throw std::runtime_error("zła wartość");
    } catch (...) {
        e = ErrCurrent();
    }
    // A standard exception has no number of its own; it is reported as number 5, with what() as
    // the description and a fixed source.
    QCOMPARE(e.Number, 5L);
    QCOMPARE(e.Description, QStringLiteral("zła wartość"));
    QCOMPARE(e.Source, QStringLiteral("Deruroraz"));
}

void TestDzError::errorShowReachesHandlerAndSurvivesAFailingOne()
{
    QString seenProc;
    long seenNumber = 0;
    // ErrorShowSetHandler hands back the handler it replaces, so the test can restore it at the
    // end and leave later tests unaffected.
    auto old = ErrorShowSetHandler([&](const QString& p, const ErrInfo& e) {
        seenProc = p;
        seenNumber = e.Number;
    });
    try {
        throw DzError(91, QStringLiteral("Object variable not set"));
    } catch (...) {
        ErrorShow(QStringLiteral("Okno:Procedura"));
    }
    QCOMPARE(seenProc, QStringLiteral("Okno:Procedura"));
    QCOMPARE(seenNumber, 91L);

    ErrorShowSetHandler([](const QString&, const ErrInfo&) { throw std::runtime_error("x"); });
    // An explicit ErrInfo is passed, so no current exception is needed here.
    ErrorShow(QStringLiteral("P"),
              ErrInfo{1, QStringLiteral("d"), QStringLiteral("s"), QString()}); // must not throw
    ErrorShowSetHandler(old);
}

QTEST_GUILESS_MAIN(TestDzError)
#include "tst_DzError.moc"
