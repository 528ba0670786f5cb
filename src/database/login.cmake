# Login: the current user, rights checks and exclusion lists, the login dialogs and the password entry
# dialog.
list(APPEND DATABASE_SOURCES
    IMainWindowUser.cpp IMainWindowUser.h
    ModSysUzytkownik.cpp ModSysUzytkownik.h
    ModSysUprawnienia.cpp ModSysUprawnienia.h)
list(APPEND DATABASE_GUI_SOURCES
    ModSysLogin.cpp ModSysLogin.h
    ModSysWykluczenia.cpp ModSysWykluczenia.h
    dlgBazaHaslo.cpp dlgBazaHaslo.h dlgBazaHaslo.ui
    dlgUserHaslo.cpp dlgUserHaslo.h dlgUserHaslo.ui
    dlgUserLista.cpp dlgUserLista.h dlgUserLista.ui)
list(APPEND DATABASE_GUI_LIBS dz_common_gui dz_controls dz_desktop)
