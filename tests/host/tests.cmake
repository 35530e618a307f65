# The host's tests link its window and view controller, load a stub in place of data/app.so and start the host
# program itself (tests/<preset>/host_stub/data/app.so beside a copy of it).
add_library(zorvi_host_stub_app MODULE "${CMAKE_CURRENT_LIST_DIR}/host_stub_app.cpp")
zorvi_target_defaults(zorvi_host_stub_app)
target_link_libraries(zorvi_host_stub_app PRIVATE Qt6::Widgets)
set_target_properties(zorvi_host_stub_app PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME "app"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/host_stub/data")
set(tst_host_window_LIBS zorvi_host)
set(tst_host_window_DEPENDS zorvi_host_stub_app zorvi_school_app)
