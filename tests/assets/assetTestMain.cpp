#include <QCoreApplication>

#include <gtest/gtest.h>

// QProcess and image plugins want an application object; no window system is needed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
