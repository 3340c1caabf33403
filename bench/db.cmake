est03_add_bench(bench_query SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_query.cpp LIBS est03_db est03_plantdb)
