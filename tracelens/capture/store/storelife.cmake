# Store life, included by this folder's CMakeLists.txt: roll-over, commits, archives, saving,
# split and rebuild of log stores. Never links Qt.

add_library(qn_storelife STATIC
  folder_tree.cpp
  log_store_rebuild_host.cpp
  store_maintenance.cpp
  store_rebuild.cpp
  store_split.cpp)
target_include_directories(qn_storelife PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qn_storelife PUBLIC qn_store qn_archive)

qn_add_test(storelife_tests
  SOURCES
    tests/storelife_fixtures.cpp
    tests/folder_tree_test.cpp
    tests/store_maintenance_test.cpp
    tests/store_rollover_test.cpp
    tests/store_kill_test.cpp
    tests/store_split_test.cpp
    tests/store_rebuild_test.cpp
  LIBS qn_storelife)
