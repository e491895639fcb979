# The report frame and the transaction detail reports, through their real windows.
kovantu_test(test_reportframe reports/datesplit_test.cpp reports/reportframe_test.cpp reports/itemlist_test.cpp)
target_link_libraries(test_reportframe PRIVATE kovantu_reports_frame PkgConfig::KOVANTU_LIBZIP)
kovantu_test(test_goodsdetail reports/goodsdetail_test.cpp reports/cashdetail_test.cpp reports/goodsmovement_test.cpp)
target_link_libraries(test_goodsdetail PRIVATE kovantu_reports_details PkgConfig::KOVANTU_LIBZIP)
