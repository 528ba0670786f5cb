#include "PracownicyUsun.h"

#include "BazaTransakcja.h"

void PracownicyUsun(qint32 indpra)
{
    BazaTransakcja([indpra] {
        BazaDatabase.Execute(QStringLiteral("DELETE FROM swpra WHERE indpra = ?"), {jet::Value(indpra)},
                             jet::dbFailOnError);
        BazaDatabase.Execute(QStringLiteral("UPDATE kvkar SET indpra = 0 WHERE indpra > 0 And indpra NOT in "
                                            "(SELECT indpra FROM swpra)"),
                             jet::dbFailOnError);
    });
}
