#include <QCoreApplication>

#include <gmock/gmock.h>

// Qt SQL finds its drivers through the application's plugin paths.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
