# Maintenance of database files: compacting, archive copies and restoring, save as, repair, rename.
list(APPEND DATABASE_GUI_SOURCES
    ModSysKonserwacja.cpp ModSysKonserwacja.h KonserwacjaKroki.h
    ModSysDefrag.cpp
    ModSysArchiw.cpp
    ModSysPlikBazy.cpp)
# The database properties dialog and the known-databases dialog.
list(APPEND DATABASE_GUI_SOURCES
    dlgBazaWlas.cpp dlgBazaWlas.h dlgBazaWlas.ui)
list(APPEND DATABASE_GUI_SOURCES
    dlgBazaRejestr.cpp dlgBazaRejestr.h dlgBazaRejestr.ui)
