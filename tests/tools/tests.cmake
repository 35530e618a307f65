# The demo backend's own test runs the program it is about.
set(tst_demo_server_DEPENDS zorvi_demo_server)
