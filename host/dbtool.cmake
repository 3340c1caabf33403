# est03-dbtool: creates and checks plant database files.
add_executable(est03-dbtool ${CMAKE_CURRENT_LIST_DIR}/est03-dbtool/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbtool_query.cpp)
target_link_libraries(est03-dbtool PRIVATE est03_db est03_plantdb)
