# Grids: window layouts (band widths, grid columns), grid commands of list windows, progress bar and
# flex-grid helpers, sums row of list windows.
list(APPEND COMMON_GUI_SOURCES
    ModSysLayout.cpp ModSysLayout.h
    ModSysGrid.cpp ModSysGrid.h
    EscapeWatch.cpp EscapeWatch.h
    ModSysProgress.cpp ModSysProgress.h
    ModSysSuma.cpp ModSysSuma.h)
list(APPEND COMMON_GUI_LIBS dz_grid)
# The checked filter texts of list windows and the list-window base.
list(APPEND COMMON_SOURCES KartotekaFiltr.cpp KartotekaFiltr.h)
list(APPEND COMMON_GUI_SOURCES KartotekaOkno.cpp KartotekaOkno.h)
list(APPEND COMMON_GUI_SOURCES OknoAktywacja.cpp OknoAktywacja.h)
