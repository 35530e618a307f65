# The session tests share a fixture: a container wired to the fake backend, memory storage and a test clock.
set(tst_auth_controller_SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/session_fixture.h)
set(tst_session_providers_SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_fixture.h)
