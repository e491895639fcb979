# What a PDF of every kind of page gives back as text: template reports, band statements,
# paper tax invoices and grid prints.
kovantu_test(test_pdftext platform/report/pdftext_test.cpp)
target_link_libraries(test_pdftext PRIVATE kovantu_statements kovantu_invoices_paper)
