# The staff provider tests share a hand-set session (a QObject header, so it is listed for moc).
set(tst_staff_gates_SOURCES ${CMAKE_CURRENT_LIST_DIR}/staff_session.h)
set(tst_staff_providers_SOURCES ${CMAKE_CURRENT_LIST_DIR}/staff_session.h)
