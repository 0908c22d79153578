# What `cmake --install` lays out, and the Debian packages CPack makes of it (scripts/package).
#
#   bin/pellumo, pellumo-server, pellumo-verify
#   share/pellumo/resources/   the client's resources: the generated pictures, sounds and level
#                              table, and the templates and animations of the source tree (the
#                              fonts come from Debian's font packages, which the game also reads)
#   share/pellumo/questions.json, share/pellumo/levels/
#                              the question bank and the teaser level table, which the standalone
#                              server and the server inside the client both load
#   share/pellumo/config.json  the server's default rules, a complete copy to edit
#
# Each program finds these from its own folder (bin/../share/pellumo, engine/base/ProgramDir.h),
# so a prefix may be copied or moved. Components: client, server and common (what both load);
# server_system (the systemd unit and /etc/pellumo/config.json) goes only into the server's
# package, never into a plain `cmake --install`.

set(share "${PELLUMO_INSTALL_DATA_DIR}")

install(TARGETS pellumo RUNTIME DESTINATION "${PELLUMO_INSTALL_BIN_DIR}" COMPONENT client)
install(DIRECTORY "${PELLUMO_GENERATED_RESOURCES}/" DESTINATION "${share}/resources" COMPONENT client
        PATTERN "*.stamp" EXCLUDE
        PATTERN "Fonts" EXCLUDE)
install(DIRECTORY "${PELLUMO_SOURCE_RESOURCES}/templates" "${PELLUMO_SOURCE_RESOURCES}/animations"
        DESTINATION "${share}/resources" COMPONENT client
        PATTERN "*.md" EXCLUDE)

install(FILES "${CMAKE_SOURCE_DIR}/server/data/questions.json" DESTINATION "${share}" COMPONENT common)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/levels/" DESTINATION "${share}/levels" COMPONENT common
        FILES_MATCHING PATTERN "level_*.json")

install(TARGETS pellumo-server pellumo-verify RUNTIME DESTINATION "${PELLUMO_INSTALL_BIN_DIR}" COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/server/data/config.json" DESTINATION "${share}" COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/docs/server.md" "${CMAKE_SOURCE_DIR}/docs/protocol.md"
              "${CMAKE_SOURCE_DIR}/docs/fairness.md"
        DESTINATION share/doc/pellumo-server COMPONENT server)

# The system service: only in the package, whose prefix is /usr.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/pellumo-server.service" DESTINATION lib/systemd/system
        COMPONENT server_system EXCLUDE_FROM_ALL)
# The rules the service runs with; a conffile, so an upgrade keeps the operator's changes.
install(FILES "${CMAKE_SOURCE_DIR}/server/data/config.json" DESTINATION /etc/pellumo
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
        COMPONENT server_system EXCLUDE_FROM_ALL)

# --- Packages ----------------------------------------------------------------------------------
# pellumo (the game), pellumo-server (the standalone server and its service) and pellumo-common
# (the question bank and level table both load; one package owns them, so the game and the
# server install side by side on one machine).
set(PELLUMO_PACKAGE_MAINTAINER "Pellumo developers <pellumo@localhost>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellumo)
set(CPACK_PACKAGE_VENDOR Pellumo)
set(CPACK_PACKAGE_CONTACT "${PELLUMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server server_system common)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(pellumo_common_depends "pellumo-common (= ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_COMPONENT_CLIENT_GROUP client)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME pellumo)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION games)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "${pellumo_common_depends}, fonts-quicksand, fonts-dejavu-core, fonts-noto-color-emoji")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "casual quiz-and-puzzle game
Trivia quizzes, real-time quiz duels, picture puzzles, a slot machine and daily
rewards. The game starts its own local game server, so it plays on one machine
with no account anywhere; pellumo --server URL plays against a pellumo-server.")

set(CPACK_COMPONENT_SERVER_GROUP server)
set(CPACK_COMPONENT_SERVER_SYSTEM_GROUP server)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pellumo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${pellumo_common_depends}, adduser")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "game server of the Pellumo quiz-and-puzzle game
The standalone server several players share: every command of the game, quiz
battles over Socket.IO, the dollar draws and the operator console, with the
players' state in SQLite. It runs as the system service pellumo-server (user
pellumo, data in /var/lib/pellumo, rules in /etc/pellumo/config.json).
pellumo-verify recomputes published draws and slot spins.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/packaging/server/conffiles"
    "${CMAKE_SOURCE_DIR}/packaging/server/postinst"
    "${CMAKE_SOURCE_DIR}/packaging/server/prerm"
    "${CMAKE_SOURCE_DIR}/packaging/server/postrm")

set(CPACK_COMPONENT_COMMON_GROUP common)
set(CPACK_DEBIAN_COMMON_PACKAGE_NAME pellumo-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_SECTION games)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_DESCRIPTION "question bank and puzzle levels of the Pellumo game
The trivia questions and the teaser level table, which the game (its built-in
server) and pellumo-server both load.")

include(CPack)
