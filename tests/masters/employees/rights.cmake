# The rights editor and the own-rights view.
kovantu_test(test_employeeauthorize masters/employees/employeeauthorize_test.cpp)
target_link_libraries(test_employeeauthorize PRIVATE kovantu_employees)
kovantu_test(test_mypermission masters/employees/mypermission_test.cpp)
target_link_libraries(test_mypermission PRIVATE kovantu_employees)
