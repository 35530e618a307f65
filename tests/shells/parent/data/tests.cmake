# The payment controller's cell opens the browser, so it is defined with the parent screens.
set(tst_parent_providers_LIBS zorvi_shells_parent)
