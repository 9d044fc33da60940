# The classic-writer seat (classic_seat.h): used by the tests and by the stress
# program, which is built without the tests, so both include this file.
include_guard(GLOBAL)
add_library(classic_seat STATIC ${CMAKE_CURRENT_LIST_DIR}/classic_seat.cpp
            ${CMAKE_CURRENT_LIST_DIR}/classic_seat.h)
target_include_directories(classic_seat PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(classic_seat PUBLIC platform_engine)
