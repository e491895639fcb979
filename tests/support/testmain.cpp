#include "app/inputbehaviour.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program starts: every window under test takes keys and the wheel as it does there.
    kovantu::app::installInputBehaviour();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
