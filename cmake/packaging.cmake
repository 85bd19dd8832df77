# Installing as a desktop application: both programs (and tasklane-cli's helpers), the language and help files under
# share/tasklane-pro (where the installed program looks for them), the desktop entry, the
# program icon in the hicolor theme, the AppStream metainfo and the manual pages. `cpack`
# turns the same install into a Debian package.
include(GNUInstallDirs)
set(TASKLANE_PACKAGE tasklane-pro)
set(TASKLANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${TASKLANE_PACKAGE})

install(TARGETS tasklane tasklane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# tasklane-cli's helper programs (app/CMakeLists.txt), where it looks for them.
install(TARGETS ${TASKLANE_CLI_HELPER_PROGRAMS} RUNTIME DESTINATION ${TASKLANE_CLI_HELPER_DIR})
file(GLOB language_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.lng)
install(FILES ${language_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/${TASKLANE_PACKAGE})
install(DIRECTORY resources/help DESTINATION ${CMAKE_INSTALL_DATADIR}/${TASKLANE_PACKAGE})
install(FILES resources/tasklane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/org.kestrelbay.TasklanePRO.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/tasklane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(TASKLANE_ICON_SIZES 16 24 32 48 64 128 256)
add_executable(tasklane_render_icon scripts/render_icon.cpp)
target_link_libraries(tasklane_render_icon PRIVATE tasklane_options Qt6::Gui Qt6::Svg)
set(icon_pngs)
foreach(size ${TASKLANE_ICON_SIZES})
    list(APPEND icon_pngs ${CMAKE_BINARY_DIR}/icons/tasklane-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND tasklane_render_icon ${CMAKE_SOURCE_DIR}/resources/icons/tasklane.svg
            ${CMAKE_BINARY_DIR}/icons ${TASKLANE_ICON_SIZES}
    DEPENDS tasklane_render_icon ${CMAKE_SOURCE_DIR}/resources/icons/tasklane.svg
    COMMENT "Rendering the program icon")
add_custom_target(tasklane_icon_pngs ALL DEPENDS ${icon_pngs})
foreach(size ${TASKLANE_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/tasklane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tasklane.png)
endforeach()

# Manual pages and the changelog go compressed, as Debian keeps them; -n leaves the time out,
# so the same sources give the same package.
configure_file(cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
set(compressed_docs)
foreach(source resources/man/tasklane.1 resources/man/tasklane-cli.1 ${CMAKE_BINARY_DIR}/doc/changelog)
    get_filename_component(name ${source} NAME)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${path} ${gz}
        DEPENDS ${path}
        VERBATIM)
    list(APPEND compressed_docs ${gz})
endforeach()
add_custom_target(tasklane_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/doc/tasklane.1.gz ${CMAKE_BINARY_DIR}/doc/tasklane-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES cmake/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${TASKLANE_DOCDIR})

# The Debian package (`make package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TASKLANE_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrel Bay")
set(CPACK_PACKAGE_CONTACT "Kestrel Bay <support@tasklane.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tasklane.example.org/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the programs themselves; the platform plugins (X11 and Wayland) are
# loaded at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
# Qt's own dialogs in the user's language, the report fonts, the alarm sound and its player.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-liberation2, sound-theme-freedesktop, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "to-do list manager with alarms, a calendar and a diary
Tasklane PRO keeps a to-do list: tasks with due dates, recurrence, alarms,
projects, assignees, notes and an attached file, a log of finished tasks, a
diary note per day, special days and a month calendar. The list can be
filtered, sorted on up to three keys, searched, exported, imported and printed.

Each database is a folder of plain TAB-delimited text files. The command-line
companion tasklane-cli reads and changes the same settings and databases.")
include(CPack)
