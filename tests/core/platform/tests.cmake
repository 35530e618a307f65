# The real credential store runs in a private D-Bus session with its own gnome-keyring.
set(tst_secret_service_storage_COMMAND
    sh "${CMAKE_CURRENT_LIST_DIR}/run_with_keyring.sh" "$<TARGET_FILE:tst_secret_service_storage>")
