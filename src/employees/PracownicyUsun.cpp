#include "PracownicyUsun.h"

#include "DzError.h"
#include "ModSysBaza.h"

void PracownicyUsun(qint32 indpra)
{
    BazaWorkspace.BeginTrans();
    try {
        BazaDatabase.Execute(QStringLiteral("DELETE FROM swpra WHERE indpra = ?"), {jet::Value(indpra)},
                             jet::dbFailOnError);
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = 0 WHERE indpra > 0 And indpra NOT in "
                                            "(SELECT indpra FROM swpra)"),
                             jet::dbFailOnError);
        BazaWorkspace.CommitTrans();
    } catch (...) {
        IgnoreErrors("the failure that ended the delete is the one to report",
                     [] { BazaWorkspace.Rollback(); });
        throw;
    }
}
