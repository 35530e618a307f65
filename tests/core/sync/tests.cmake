# The crash-safety test starts this program, kills it while it queues and sends writes, and starts it again.
add_executable(outbox_crash_helper ${CMAKE_CURRENT_LIST_DIR}/outbox_crash_helper.cpp)
zorvi_target_defaults(outbox_crash_helper)
target_link_libraries(outbox_crash_helper PRIVATE zorvi_core_sync zorvi_test_support)
set(tst_outbox_crash_safety_DEPENDS outbox_crash_helper)
