# The Windows installer (cpack -G NSIS, see package.sh --windows): one folder with the
# programs and everything they load at run time, a Start-menu entry and an uninstaller.
#
#   jornel.exe, jornel-dbf.exe, jornel-cni.exe, jornel-report.exe, jornel-demo.exe
#   Qt's DLLs, libzip.dll, libcurl.dll and the MinGW runtime DLLs
#   platforms\qwindows.dll and qoffscreen.dll (jornel-report), styles\*.dll (Qt 6
#                           prints on Windows from Qt6PrintSupport.dll itself)
#   qt.conf                 Qt's plugins beside the programs, its translations below
#   translations\*.qm       Qt's Spanish texts (printer and file dialogs), and the
#                           program's own when the build makes them
#   fonts\Liberation*.ttf   the faces the forms and reports are drawn with
#   icons\Tango\           the pictures of the toolbars and buttons
set(JORNEL_WIN_DEST .)

if(TARGET jornel-dbf)
  install(TARGETS jornel-dbf RUNTIME DESTINATION ${JORNEL_WIN_DEST})
endif()

if(TARGET jornel)
  install(TARGETS jornel jornel-cni jornel-report jornel-demo RUNTIME DESTINATION ${JORNEL_WIN_DEST})

  # Qt's prefix from its imported targets: the DLLs in bin, the plugins beside it.
  get_target_property(jornel_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT jornel_qtcore_dll)
    get_target_property(jornel_qtcore_dll Qt6::Core IMPORTED_LOCATION)
  endif()
  get_filename_component(jornel_qt_bin "${jornel_qtcore_dll}" DIRECTORY)
  get_filename_component(jornel_qt_prefix "${jornel_qt_bin}" DIRECTORY)
  foreach(m Core Gui Widgets PrintSupport Network)
    install(FILES ${jornel_qt_bin}/Qt6${m}.dll DESTINATION ${JORNEL_WIN_DEST})
  endforeach()
  # The offscreen platform too: jornel-report prints without a window on it.
  install(FILES ${jornel_qt_prefix}/plugins/platforms/qwindows.dll
                ${jornel_qt_prefix}/plugins/platforms/qoffscreen.dll DESTINATION platforms)
  install(DIRECTORY ${jornel_qt_prefix}/plugins/styles/ DESTINATION styles OPTIONAL
          FILES_MATCHING PATTERN "*.dll")
  file(WRITE ${CMAKE_BINARY_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n")
  install(FILES ${CMAKE_BINARY_DIR}/qt.conf DESTINATION ${JORNEL_WIN_DEST})

  # libzip and libcurl, from the prefixes the build found them in.
  foreach(dll libzip.dll libcurl.dll)
    set(jornel_found "")
    foreach(prefix ${CMAKE_PREFIX_PATH})
      if(NOT jornel_found AND EXISTS ${prefix}/bin/${dll})
        set(jornel_found ${prefix}/bin/${dll})
      endif()
    endforeach()
    if(NOT jornel_found)
      message(FATAL_ERROR "${dll} is in no folder of CMAKE_PREFIX_PATH (scripts/build-windows-deps.sh)")
    endif()
    install(FILES ${jornel_found} DESTINATION ${JORNEL_WIN_DEST})
  endforeach()

  # Qt's Spanish texts come from the host's qt6-translations-l10n, of the same version;
  # the program's own translations are whatever .qm files the build made.
  install(FILES /usr/share/qt6/translations/qtbase_es.qm DESTINATION translations)
  install(CODE "
    file(GLOB_RECURSE qms \"${CMAKE_BINARY_DIR}/*.qm\")
    if(qms)
      file(INSTALL \${qms} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/translations\")
    endif()")

  # Liberation Sans stands in for Arial and MS Sans Serif on every system (SIL Open
  # Font Licence, which allows shipping it); Liberation Serif is the about box's face
  # where Georgia is missing.
  install(DIRECTORY /usr/share/fonts/truetype/liberation/ DESTINATION fonts
          FILES_MATCHING PATTERN "LiberationSans-*.ttf" PATTERN "LiberationSerif-*.ttf")
  install(FILES /usr/share/doc/fonts-liberation/copyright DESTINATION fonts
          RENAME LICENCIA-Liberation.txt)
  # The Tango pictures (public domain) at the sizes the program reads.
  install(FILES /usr/share/icons/Tango/index.theme DESTINATION icons/Tango)
  foreach(n 16 22 24 32)
    install(DIRECTORY /usr/share/icons/Tango/${n}x${n} DESTINATION icons/Tango)
  endforeach()
endif()

# The MinGW runtime the programs and Qt's DLLs share.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE jornel_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(jornel_gcc_dir "${jornel_libgcc}" DIRECTORY)
if(JORNEL_MINGW_DLL_RUNTIME)
  install(FILES ${jornel_gcc_dir}/libstdc++-6.dll ${jornel_gcc_dir}/libgcc_s_seh-1.dll
          /usr/${JORNEL_MINGW_PREFIX}/lib/libwinpthread-1.dll DESTINATION ${JORNEL_WIN_DEST})
endif()

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Jornel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Jornel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Agenda de visitas de un servicio técnico a las ganaderías")
set(CPACK_PACKAGE_FILE_NAME jornel-setup-${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Jornel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Jornel)
# A 64-bit installer: the programs are 64-bit, and a 64-bit Wine alone can run it.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME Jornel)
set(CPACK_NSIS_DISPLAY_NAME Jornel)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "")
set(CPACK_NSIS_UNINSTALL_NAME Desinstalar)
if(TARGET jornel)
  set(CPACK_NSIS_INSTALLED_ICON_NAME jornel.exe)
  # The entry starts the program in the office's data folder, which the program works
  # in: "Documentos\Jornel" until the entry's "Iniciar en" names the shared folder.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA "
    CreateDirectory '$DOCUMENTS\\\\Jornel'
    SetOutPath '$DOCUMENTS\\\\Jornel'
    CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Jornel.lnk' '$INSTDIR\\\\jornel.exe'
    SetOutPath '$INSTDIR'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "
    Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Jornel.lnk'")
else()
  set(CPACK_NSIS_CREATE_ICONS_EXTRA "")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
