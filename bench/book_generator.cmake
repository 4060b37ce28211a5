# The generated books of the benchmarks, shared with the fault tests.
include_guard(GLOBAL)
add_library(book_generator STATIC
    ${CMAKE_CURRENT_LIST_DIR}/book_generator.cpp ${CMAKE_CURRENT_LIST_DIR}/book_generator.h)
target_include_directories(book_generator PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(book_generator PUBLIC core)
