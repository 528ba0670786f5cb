#include "JetTestDb.h"
class tst_JetDatabase : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_JetDatabase)
#include "tst_JetDatabase.moc"
