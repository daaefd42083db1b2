// Yardstick of `kovalen --headless --drive` started and told to quit: a QGuiApplication on the offscreen
// platform that reads one line from standard input, answers it and ends.

#include <QGuiApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::string line;
    std::getline(std::cin, line);
    std::cout << "{\"ok\":true}" << std::endl;
    return 0;
}
