# The real credential store runs in a private D-Bus session with its own gnome-keyring; the storage suite runs
# once per backend.
set(tst_secret_service_storage_COMMAND
    sh "${CMAKE_CURRENT_LIST_DIR}/run_with_keyring.sh" "$<TARGET_FILE:tst_secret_service_storage>")
set(tst_keychain_secure_storage_COMMAND
    sh "${CMAKE_CURRENT_LIST_DIR}/run_with_keyring.sh" "$<TARGET_FILE:tst_keychain_secure_storage>")
set(tst_keychain_secure_storage_LIBS zorvi_core_platform_keychain)
set(tst_secure_storage_without_session_LIBS zorvi_core_platform_keychain)
set(tst_platform_providers_LIBS zorvi_core_platform_keychain)
