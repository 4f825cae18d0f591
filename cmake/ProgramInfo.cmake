# What the programs say about themselves, taken from the project() line: the
# version printed by --version and the About box, and the desktop-file id that
# the installed menu entry, metainfo and file association share.
set(VANTREL_DESKTOP_ID org.vantrel.Vantrel)
include(GNUInstallDirs)

configure_file(${CMAKE_CURRENT_LIST_DIR}/programinfo.h.in
    ${PROJECT_BINARY_DIR}/generated/programinfo.h @ONLY)
add_library(vantrel_programinfo INTERFACE)
target_include_directories(vantrel_programinfo INTERFACE ${PROJECT_BINARY_DIR}/generated)
