# The program-wide rules of every window: Enter on a focused button, message boxes as wide as
# their caption, the focused box of a register in view.
kovantu_test(test_keyboard app/keyboard_test.cpp)
