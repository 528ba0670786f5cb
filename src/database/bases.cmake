# Known databases: the quick list of this run, the maintenance at start as an interface, testing a
# database file with the structure upgrade by the creator tool, opening a file, and the maintenance
# settings panel of the database dialogs.
list(APPEND DATABASE_SOURCES
    ModSysBazyLista.cpp ModSysBazyLista.h
    IBazaSelektor.h
    IBazaKonserwacja.cpp IBazaKonserwacja.h)
list(APPEND DATABASE_GUI_SOURCES
    ModSysBazaSprawdz.cpp ModSysBazaSprawdz.h
    ModSysBazaStrony.cpp ModSysBazaStrony.h
    ModSysBazy.cpp ModSysBazy.h
    VorComboBazaSelektor.cpp VorComboBazaSelektor.h
    ParBazyPanel.cpp ParBazyPanel.h ParBazyPanel.ui)
