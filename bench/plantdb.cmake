est03_add_bench(bench_plantdb SOURCES ${CMAKE_CURRENT_LIST_DIR}/plantdb_bench.cpp LIBS est03_plantdb)
