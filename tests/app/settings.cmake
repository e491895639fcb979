kovantu_test(test_settings app/settings_test.cpp)

# A second program of the same installation: reads a credential back from a database file.
add_executable(kovantu_settings_reader app/settings_reader.cpp)
target_link_libraries(kovantu_settings_reader PRIVATE kovantu_app)
target_compile_definitions(test_settings PRIVATE
  KOVANTU_SETTINGS_READER="$<TARGET_FILE:kovantu_settings_reader>")
add_dependencies(test_settings kovantu_settings_reader)
