# The staff data module links no GUI: tests that override the file opener or read the navigation requests
# link the modules that define them.
set(tst_attendance_controller_LIBS zorvi_core_desktop)
set(tst_staff_providers_LIBS zorvi_core_notifications)
