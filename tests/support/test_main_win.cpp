// One QApplication on the offscreen platform for every test binary, so widget tests need no
// display and a forgotten modal box fails by the CTest timeout instead of waiting for a user.
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform finds fonts only in a folder named to it: the system's.
    qputenv("QT_QPA_FONTDIR", qgetenv("SystemRoot") + "\\Fonts");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As fontconfig does on Linux: the forms' Arial is the font with its metrics.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pendra-Test"));
    return RUN_ALL_TESTS();
}
