# What `cmake --install build --prefix DIR` puts where: the programs and tools in DIR/bin (the
# video encoders' module in DIR/lib/zelt), each
# show's generated data with a default .preferences in DIR/share/zelt/<show> (where an installed
# show looks when neither the current folder nor its own has a Data/ folder), man pages, and a
# desktop entry with its icon (made by the data generator) for each show.
set(ZELT_SHOWS_OUT ${CMAKE_BINARY_DIR}/shows)

install(TARGETS karvelle tolmenn zelt-view zelt-prefs zelt-datagen xpkpack RUNTIME DESTINATION bin)
# The video encoders, a module the programs load when they first record (where they look for it).
if(TARGET zelt_capture_encoders)
  install(TARGETS zelt_capture_encoders LIBRARY DESTINATION lib/zelt)
endif()
install(FILES doc/man/zelt-view.1 doc/man/zelt-prefs.1 DESTINATION share/man/man1)

# The preferences every installed show starts with: a PAL window, music on (the build folder's
# own may have been changed by its user).
add_custom_command(
  OUTPUT ${ZELT_SHOWS_OUT}/default.preferences
  COMMAND zelt-prefs write --display window-PAL-320x256 --audio default --music on --fps off
          --output ${ZELT_SHOWS_OUT}/default.preferences > /dev/null
  DEPENDS zelt-prefs
  COMMENT "Default preferences of the installed shows"
  VERBATIM)
add_custom_target(zelt-install-files ALL DEPENDS ${ZELT_SHOWS_OUT}/default.preferences)

foreach(show karvelle tolmenn)
  if(show STREQUAL "karvelle")
    set(SHOW_TITLE Karvelle)
    set(ORDINAL first)
    set(OTHER tolmenn)
    set(SUCCESS "Vsio w pariadkie.")
  else()
    set(SHOW_TITLE Tolmenn)
    set(ORDINAL second)
    set(OTHER karvelle)
    set(SUCCESS "Alles in ordnung!")
  endif()
  set(SHOW ${show})
  string(TOUPPER ${show} SHOW_UPPER)
  configure_file(doc/man/show.1.in ${CMAKE_BINARY_DIR}/man/${show}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${show}.1 DESTINATION share/man/man1)

  install(DIRECTORY ${ZELT_SHOWS_OUT}/${show}/Data DESTINATION share/zelt/${show})
  install(FILES ${ZELT_SHOWS_OUT}/default.preferences DESTINATION share/zelt/${show}
          RENAME .preferences)
  install(FILES ${ZELT_SHOWS_OUT}/${show}/${show}-icon.png
          DESTINATION share/icons/hicolor/128x128/apps RENAME ${show}.png)
  # The desktop entry names the installed program by its full path, known at install time.
  install(CODE "
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${show}.desktop\"
\"[Desktop Entry]
Type=Application
Name=${SHOW_TITLE}
Comment=The ${ORDINAL} show of the ZELT engine: 3D scenes and pictures to tracker music
Exec=\${CMAKE_INSTALL_PREFIX}/bin/${show}
Icon=${show}
Terminal=false
Categories=Graphics;
\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${show}.desktop\")")
endforeach()
