# The employee register, the merge and delete dialog, the import.
kovantu_test(test_employeerules masters/employees/employeerules_test.cpp)
target_link_libraries(test_employeerules PRIVATE kovantu_employees)
kovantu_test(test_employee masters/employees/employee_test.cpp)
target_link_libraries(test_employee PRIVATE kovantu_employees)
kovantu_test(test_employeeimport masters/employees/employeeimport_test.cpp)
target_link_libraries(test_employeeimport PRIVATE kovantu_employees)
