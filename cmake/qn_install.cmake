# `cmake --install <build> --prefix P`: the suite as it runs from P.
#   P/bin   the programs and AppConfig.xml: the program folder, unless QN_HOME names another;
#   P/lib   the shared libraries the programs link, and libsigunpack.so, which the viewer
#           and libethergram.so load at run time from there, whatever QN_HOME says;
#   P/share the desktop entry, the mime entry, the icon and the demo decode library's
#           definitions (pack them with qndecode-pack into <program folder>/DecodeLibrary/).
# Every installed program and library finds the others through its runpath $ORIGIN/../lib.

include(GNUInstallDirs)

set(QN_INSTALLED_PROGRAMS
    tracelens portmux qndecode-pack cellsift codeforge flashpad flashcli deltapak_cli)
set(QN_INSTALLED_LIBRARIES jotline ethergram imgfuse deltapak sigunpack)

set_target_properties(${QN_INSTALLED_PROGRAMS} ${QN_INSTALLED_LIBRARIES}
                      PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
install(TARGETS ${QN_INSTALLED_PROGRAMS} RUNTIME DESTINATION bin)
install(TARGETS ${QN_INSTALLED_LIBRARIES} LIBRARY DESTINATION lib)
install(FILES tracelens/ui/settings/AppConfig.xml DESTINATION bin)
install(FILES tracelens/app/tracelens.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES tracelens/app/qn-tracelens.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES tracelens/app/tracelens.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES testkit/demo/demo_definitions.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/qnsuite)

# The install test installs what the build made: it needs every installed target built.
if(TARGET scripts_tests)
  add_dependencies(scripts_tests ${QN_INSTALLED_PROGRAMS} ${QN_INSTALLED_LIBRARIES})
endif()
