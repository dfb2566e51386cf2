# The Debian package (cpack -G DEB): vareko_<version>_amd64.deb with the program, its desktop entry
# and icon, the placeholder picture, the database scripts and the set-up command of a store server,
# their manual pages, the copyright and the changelog; its postinst creates the group "vareko".
include(GNUInstallDirs)
# Packaging does not rebuild the whole tree (tests included): build first, then cpack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Whatever the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Manual pages and changelog go compressed as Debian wants them: at the highest level, without the
# name and time of the source in the gzip header (the same package from the same sources).
find_program(VAREKO_GZIP gzip REQUIRED)
set(VAREKO_PACOTE_GERADOS ${CMAKE_BINARY_DIR}/pacote)
set(VAREKO_PACOTE_COMPRIMIDOS)
foreach(doc vareko.1 vareko-preparar-servidor.1 changelog)
  add_custom_command(
    OUTPUT ${VAREKO_PACOTE_GERADOS}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VAREKO_PACOTE_GERADOS}
    COMMAND ${VAREKO_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/pacote/${doc} > ${VAREKO_PACOTE_GERADOS}/${doc}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/pacote/${doc}
    VERBATIM)
  list(APPEND VAREKO_PACOTE_COMPRIMIDOS ${VAREKO_PACOTE_GERADOS}/${doc}.gz)
endforeach()
add_custom_target(vareko_documentos ALL DEPENDS ${VAREKO_PACOTE_COMPRIMIDOS})
set(VAREKO_DADOS share/vareko) # the program's working folder when started from the menu

install(TARGETS vareko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped for the package (CPACK_STRIP_FILES) as Debian strips, without the compiler's signature.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vareko\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(PROGRAMS ${CMAKE_SOURCE_DIR}/pacote/vareko-preparar-servidor DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/pacote/vareko.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/pacote/vareko.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(figura SemImg.jpg)
  file(GLOB_RECURSE achada ${CMAKE_SOURCE_DIR}/src/${figura} ${CMAKE_SOURCE_DIR}/src/*/${figura}
       ${CMAKE_SOURCE_DIR}/recursos/${figura} ${CMAKE_SOURCE_DIR}/${figura})
  if(achada)
    list(GET achada 0 achada)
    install(FILES ${achada} DESTINATION ${VAREKO_DADOS})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION ${VAREKO_DADOS}/db
        PATTERN test EXCLUDE)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/db-apply.sh ${CMAKE_SOURCE_DIR}/scripts/db-server.sh
        DESTINATION ${VAREKO_DADOS}/scripts)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/pacote/copyright
              ${VAREKO_PACOTE_GERADOS}/changelog.gz
        DESTINATION share/doc/vareko)
# Lintian checks the spelling of the binary's texts against English; see the file for why its
# findings there are overridden. Lintian also notes (information only) hardening-no-fortify-functions
# on an optimised build, which is fortified: the one call glibc can fortify is poll() on a single
# pollfd, proven safe at compile time, so no checked variant (__poll_chk) is left to call. It is not
# overridden, so that a build that loses the fortification still shows.
install(FILES ${CMAKE_SOURCE_DIR}/pacote/lintian-overrides DESTINATION share/lintian/overrides RENAME vareko)
install(FILES ${VAREKO_PACOTE_GERADOS}/vareko.1.gz ${VAREKO_PACOTE_GERADOS}/vareko-preparar-servidor.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vareko)
set(CPACK_PACKAGE_VENDOR "Vareko")
set(CPACK_PACKAGE_CONTACT "Vareko <suporte@vareko.com.br>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Frente de caixa e gestão para pequenos varejistas")
# The extended description: lines of at most 79 characters (CPack puts a space before each).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "O Vareko é o programa de frente de caixa e de gestão de pequenas lojas de\n"
  "varejo: vendas pelo código de barras, pagamento e cupom na impressora\n"
  "térmica; abertura, sangria e fechamento de caixa; produtos, estoque e\n"
  "contagem de estoque; fornecedores, contas e relatórios exportados em PDF,\n"
  "XLSX, XLS e CSV.\n"
  "\n"
  "Os dados ficam no servidor MariaDB da loja, compartilhado pelos caixas e\n"
  "preparado pelo comando vareko-preparar-servidor (que precisa do pacote\n"
  "mariadb-client). Em cada caixa, a configuração pode ser de todo o caixa, em\n"
  "/etc/vareko, legível pelos operadores do grupo vareko, com a senha do banco\n"
  "sempre cifrada.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links, found by dpkg-shlibdeps, and what the postinst runs (addgroup).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
# The set-up command of a store server needs the database client; a till does not, so it is not
# pulled in (with Perl) on every till.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mariadb-client, mariadb-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/pacote/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
