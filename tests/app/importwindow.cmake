# The shared three-step import window and the workbook reader under it.
kovantu_test(test_importwindow app/importwindow_test.cpp)
