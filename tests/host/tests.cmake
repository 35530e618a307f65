# The host's tests link its window and view controller, load a stub in place of data/app.so and start the host
# program itself (tests/<preset>/host_stub/data/app.so beside a copy of it).
add_library(zorvi_host_stub_app MODULE "${CMAKE_CURRENT_LIST_DIR}/host_stub_app.cpp")
zorvi_target_defaults(zorvi_host_stub_app)
target_link_libraries(zorvi_host_stub_app PRIVATE Qt6::Widgets)
set_target_properties(zorvi_host_stub_app PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME "app"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/host_stub/data")
# Preloaded into the host program by its tests: threads refused, fontconfig's first initialisation held
# (tests/<preset>/host_stub/start_up_shim.so).
add_library(zorvi_host_start_up_shim MODULE "${CMAKE_CURRENT_LIST_DIR}/start_up_shim.cpp")
zorvi_target_defaults(zorvi_host_start_up_shim)
target_link_libraries(zorvi_host_start_up_shim PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(zorvi_host_start_up_shim PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME "start_up_shim"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/host_stub")
set(tst_host_window_LIBS zorvi_host)
set(tst_host_window_DEPENDS zorvi_host_stub_app zorvi_host_start_up_shim zorvi_school_app)
# The root view's tests also run it in the host's window.
set(tst_zorvi_school_app_LIBS zorvi_host)
