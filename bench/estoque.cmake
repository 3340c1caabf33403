est03_add_bench(bench_estoque SOURCES ${CMAKE_CURRENT_LIST_DIR}/estoque_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.h
  LIBS est03_estoque_geral est03_plantdb est03_db)
