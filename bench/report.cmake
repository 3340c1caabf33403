est03_add_bench(bench_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.h
  LIBS est03_report est03_db est03_plantdb)
