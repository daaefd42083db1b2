#pragma once
// The application's fonts, loaded from the TTF files of the resource directory. Each file is added to
// Qt's font database once; a file that cannot be loaded falls back to the default family (and says so
// once on the console), so a missing font never stops a screen from drawing.

#include "platform/display/shapes.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <map>
#include <string>

namespace kv {

class Console;

class QtFonts {
public:
    QtFonts(std::string resourceDir, Console* console);

    // The font of that style, sized in content units (one unit is one pixel before device scaling).
    [[nodiscard]] QFont font(const TextStyle& style);
    [[nodiscard]] QFont font(const std::string& fontPath, double pixelSize);

private:
    [[nodiscard]] QString familyOf(const std::string& fontPath);
    [[nodiscard]] QFont make(const std::string& fontPath, int pixelSize);
    std::string m_resourceDir;
    Console* m_console;
    QHash<QString, QString> m_families; // resource path -> family ("" when the file failed)
    // Every text of every frame asks for its font: the few a screen uses are made once.
    std::map<std::string, std::map<int, QFont>, std::less<>> m_fonts; // resource path -> pixel size -> font
};

} // namespace kv
