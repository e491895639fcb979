list(APPEND KOVANTU_APP_SOURCES libmain.cpp)
# Sign-in: accounts, rights, passwords and the start of work.
list(APPEND KOVANTU_APP_SOURCES rights.cpp passwords.cpp signin.cpp login.cpp mainmenu.cpp mainmenu_table.cpp codeproposal.cpp customerexport.cpp)
list(APPEND KOVANTU_APP_EXTRA_LIBS kovantu_platform_etax)
