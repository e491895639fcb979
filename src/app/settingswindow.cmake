# The settings window and the Hiworks sign-up guide.
list(APPEND KOVANTU_APP_SOURCES settingswindow.cpp)
