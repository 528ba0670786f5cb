# Connection: the process's connection to the working database, the database parameters table and the
# hashing of users' passwords. The structure version the program expects comes from dz_schema.
list(APPEND DATABASE_SOURCES
    ModSysBaza.cpp ModSysBaza.h ModSysBazaPolaczenie.h BazaTransakcja.h
    ModSysHaslo.cpp ModSysHaslo.h)
list(APPEND DATABASE_LIBS dz_jet dz_schema)
