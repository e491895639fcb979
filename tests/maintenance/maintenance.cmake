# Maintenance: backup and exit, data delete, data initialisation, the log.
kovantu_test(test_datadelete maintenance/datadelete_test.cpp)
target_link_libraries(test_datadelete PRIVATE kovantu_maintenance)
kovantu_test(test_datainitialize maintenance/datainitialize_test.cpp)
target_link_libraries(test_datainitialize PRIVATE kovantu_maintenance)
kovantu_test(test_backup maintenance/backup_test.cpp)
target_link_libraries(test_backup PRIVATE kovantu_maintenance)
kovantu_test(test_maintenancewindows maintenance/windows_test.cpp)
target_link_libraries(test_maintenancewindows PRIVATE kovantu_maintenance)
