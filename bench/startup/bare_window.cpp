// The yardstick of bench/startup.sh: the smallest Qt Widgets program that shows a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.show();
    return app.exec();
}
