# The Debian package (cpack -G DEB): vareko_<version>_amd64.deb with the program, its desktop entry
# and icon, the placeholder picture, the database scripts and the set-up command of a store server.
include(GNUInstallDirs)
# Packaging does not rebuild the whole tree (tests included): build first, then cpack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(VAREKO_DADOS share/vareko) # the program's working folder when started from the menu

install(TARGETS vareko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/vareko)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vareko)
set(CPACK_PACKAGE_VENDOR "Vareko")
set(CPACK_PACKAGE_CONTACT "Vareko <suporte@vareko.com.br>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Frente de caixa e gestão para pequenos varejistas")
set(CPACK_PACKAGE_DESCRIPTION "Vareko: vendas por código de barras, pagamento, cupom na impressora térmica, \
abertura, sangria e fechamento de caixa, produtos, estoque, fornecedores, contas e relatórios. \
Os dados ficam num servidor MariaDB/MySQL da loja (vareko-preparar-servidor o prepara).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The set-up command of a store server needs the database client; a till does not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mariadb-server")
include(CPack)
