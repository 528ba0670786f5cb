# Connection: the working database, the parameters table and password hashing.
dz_add_test(tst_ModSysBaza SOURCES tst_ModSysBaza.cpp LIBS dz_database dz_strukton)
dz_add_test(tst_ModSysHaslo SOURCES tst_ModSysHaslo.cpp LIBS dz_database)
