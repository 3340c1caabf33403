# est03-host: stands in for the ERP; loads libest03.so from beside itself.
if(TARGET est03 AND TARGET est03_db AND TARGET est03_plantdb)
  add_executable(est03-host ${CMAKE_CURRENT_LIST_DIR}/est03_host.cpp)
  target_link_libraries(est03-host PRIVATE est03_db est03_plantdb Qt6::Widgets PkgConfig::SQLITE3 ${CMAKE_DL_LIBS})
  add_dependencies(est03-host est03)
endif()
