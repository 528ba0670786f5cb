# Helpers: window registry and window interfaces, recordset, form, status, folder, file and program-wide
# helpers, the services of later subsystems as interfaces.
list(APPEND COMMON_SOURCES
    IBaseChange.cpp IBaseChange.h IRejestrChange.h INumRejestr.h IKarRefresh.h IKarRefreshRow.h IKarRefreshTree.h
    IKarSumuj.h IKarSaveParam.h IKarZapisPrzed.h IGridRefresh.h IListWindow.h IListCommands.h IZrodloCommands.h
    IKomendyOkna.h
    IPanelWindow.h
    IMainWindow.cpp IMainWindow.h
    IRegisterServices.cpp IRegisterServices.h
    IReportServices.cpp IReportServices.h
    ModSysRst.cpp ModSysRst.h
    ModSysFile.cpp ModSysFile.h)
list(APPEND COMMON_LIBS dz_jet dz_desktop)
list(APPEND COMMON_GUI_SOURCES
    WindowRegistry.cpp WindowRegistry.h
    FormFactory.cpp FormFactory.h
    MousePointer.cpp MousePointer.h
    ModSysForm.cpp ModSysForm.h
    ModSysKoniec.cpp ModSysKoniec.h
    ModSysPola.cpp ModSysPola.h
    ModSysStatus.cpp ModSysStatus.h
    ModPrgIkony.cpp ModPrgIkony.h
    InputDialog.cpp InputDialog.h
    frmInput.cpp frmInput.h frmInput.ui
    frmInCmb.cpp frmInCmb.h frmInCmb.ui
    ModSysFolder.cpp ModSysFolder.h
    ModSysProgram.cpp ModSysProgram.h
    DzApplication.cpp DzApplication.h
    KoniecTestowy.cpp KoniecTestowy.h)
list(APPEND COMMON_GUI_LIBS dz_controls)
