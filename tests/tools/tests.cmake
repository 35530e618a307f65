# The demo backend's own test runs the program it is about.
set(tst_demo_server_DEPENDS zorvi_demo_server)
# It starts the sanitizer-built server some thirty times: about 45 s alone, and past 300 s when 16 sanitizer tests
# share 8 cores.
set(tst_demo_server_TIMEOUT 900)
# It checks the demo's stored settings with the settings form's own rules.
set(tst_demo_server_LIBS zorvi_shells_staff_data)
