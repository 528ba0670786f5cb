#include "JetTestDb.h"
class tst_JetMaintenance : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_JetMaintenance)
#include "tst_JetMaintenance.moc"
